#pragma once

#include "engine_interface.h"

#include <string>
#include <vector>

namespace tovira::host {

/// The application as handed to the engine: its data folder's files and the entry point's
/// arguments. A value: the main window keeps its own copy.
class HostProject
{
public:
    explicit HostProject(const std::wstring &dataFolder)
        : assets_path_(dataFolder + L"\\assets")
        , icu_data_path_(dataFolder + L"\\icudtl.dat")
        , application_library_path_(dataFolder + L"\\app.so")
    {
    }

    void SetEntryPointArguments(std::vector<std::string> arguments) { arguments_ = std::move(arguments); }
    [[nodiscard]] const std::vector<std::string> &EntryPointArguments() const { return arguments_; }

    /// The engine's view of the project; valid while this object is unchanged.
    [[nodiscard]] UiEngineProject View() const
    {
        argument_pointers_.clear();
        for (const std::string &argument : arguments_)
            argument_pointers_.push_back(argument.c_str());
        return UiEngineProject { assets_path_.c_str(), icu_data_path_.c_str(),
            application_library_path_.c_str(), nullptr, argument_pointers_.size(),
            argument_pointers_.data() };
    }

private:
    std::wstring assets_path_;
    std::wstring icu_data_path_;
    std::wstring application_library_path_;
    std::vector<std::string> arguments_;
    mutable std::vector<const char *> argument_pointers_;
};

} // namespace tovira::host
