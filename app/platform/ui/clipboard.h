#pragma once

#include <QString>

namespace tovira {

/// The system clipboard, for text.
class Clipboard
{
public:
    virtual ~Clipboard() = default;
    virtual void setText(const QString &text) = 0;
    [[nodiscard]] virtual QString text() const = 0;
};

/// The clipboard of the running desktop session.
class SystemClipboard : public Clipboard
{
public:
    void setText(const QString &text) override;
    [[nodiscard]] QString text() const override;
};

/// An in-memory clipboard for tests.
class FakeClipboard : public Clipboard
{
public:
    void setText(const QString &text) override { _text = text; }
    [[nodiscard]] QString text() const override { return _text; }

private:
    QString _text;
};

} // namespace tovira
