#pragma once

#include <array>
#include <string_view>

// Applications that are never seen, driven or opened, whatever the user
// grants: terminals, Apple's system tools, Xcode and password managers. The
// tables are constants; nothing changes them at run time.
namespace olvy_os::local::consent {

// A lower-cased bundle identifier beginning with one of these is blocked.
inline constexpr std::array<std::string_view, 22> blocked_bundle_prefixes = {
    // terminals
    "com.apple.terminal", "com.googlecode.iterm2", "dev.warp", "org.alacritty",
    "net.kovidgoyal.kitty", "co.zeit.hyper",
    // Apple system tools
    "com.apple.scripteditor2", "com.apple.automator", "com.apple.systempreferences",
    "com.apple.systemsettings", "com.apple.keychainaccess", "com.apple.activitymonitor",
    "com.apple.console", "com.apple.diskutility", "com.apple.migrationassistant",
    "com.apple.appstore",
    // password managers
    "com.1password", "com.agilebits.onepassword", "com.bitwarden", "com.lastpass", "com.dashlane",
    // developer tool
    "com.apple.dt.xcode"};

// A lower-cased text equal to one of these (not merely beginning with it) is blocked.
inline constexpr std::array<std::string_view, 43> blocked_program_names = {
    // terminals and shells
    "cmd", "wt", "windowsterminal", "conhost", "openconsole", "powershell", "pwsh",
    "powershell_ise", "mintty", "alacritty", "wezterm-gui", "hyper", "tabby", "cmder", "conemu",
    "conemu64",
    // script hosts
    "wscript", "cscript", "mshta",
    // system tools
    "regedit", "mmc", "taskschd", "systemsettings", "control", "taskmgr", "eventvwr", "diskmgmt",
    "msconfig", "gpedit", "secpol", "lusrmgr",
    // sign-in, security and store
    "consent", "credentialuibroker", "logonui", "lockapp", "winlogon", "securityhealthsystray",
    "securityhealthhost", "windowsdefender", "certmgr", "msinfo32", "winstore.app",
    // developer tool
    "devenv"};

// A lower-cased text beginning with one of these password-manager names is blocked.
inline constexpr std::array<std::string_view, 9> blocked_name_prefixes = {
    "1password", "bitwarden",  "lastpass", "dashlane", "keepass",
    "nordpass",  "protonpass", "roboform", "enpass"};

// True when the text (a bundle identifier, or a name), lower-cased with full
// Unicode rules, is on the block-list. Any thread.
bool is_blocked_bundle(std::string_view text);

}  // namespace olvy_os::local::consent
