#pragma once

#include <QList>
#include <QUrl>

namespace tovira {

/// Opens an address in the platform's default way (the external browser on the desktop).
class UrlLauncher
{
public:
    virtual ~UrlLauncher() = default;
    /// Whether the address could be handed on.
    virtual bool openUrl(const QUrl &url) = 0;
};

/// Hands web addresses to the desktop. Only http and https are opened: addresses come from
/// the backend, and any other scheme (file:, custom handlers) could start a program.
class DesktopUrlLauncher : public UrlLauncher
{
public:
    bool openUrl(const QUrl &url) override;
    [[nodiscard]] static bool isAllowed(const QUrl &url);
};

/// Records the addresses it is asked to open and answers as the test set up.
class FakeUrlLauncher : public UrlLauncher
{
public:
    void setAnswer(bool answer) { _answer = answer; }
    [[nodiscard]] const QList<QUrl> &opened() const { return _opened; }
    bool openUrl(const QUrl &url) override
    {
        _opened.append(url);
        return _answer;
    }

private:
    bool _answer = true;
    QList<QUrl> _opened;
};

} // namespace tovira
