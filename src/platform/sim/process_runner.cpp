/*
 * Imitates the command-line tools osascript, mdfind and codesign, and hands any other program to
 * the fallback runner. The bundle tools are pure functions over a copy of the bundle list, taken
 * under the machine's mutex and used after its release. Script runs work on the scenario itself
 * under that mutex, then journal the run and its effects. Tool failures come back as exit codes
 * with text on standard error, not as the error side of the result.
 */
#include "platform/sim/process_runner.hpp"

#include <fmt/format.h>

#include "platform/sim/state.hpp"

namespace olvy_os::platform::sim {
namespace {

// Accepts the bare name or a path ending in it: "mdfind" and "/usr/bin/mdfind" match, "xmdfind"
// does not.
bool names_tool(std::string_view program, std::string_view tool) {
  return program == tool || program.ends_with(fmt::format("/{}", tool));
}

ProcessOutcome exited(int code, std::string out, std::string err) {
  ProcessOutcome outcome;
  outcome.exit_code = code;
  outcome.standard_output = std::move(out);
  outcome.standard_error = std::move(err);
  return outcome;
}

// Spotlight: only the bundle-identifier query the host makes is understood;
// any other query finds nothing, as an unindexed attribute would.
ProcessOutcome mdfind(const std::vector<SimBundle>& bundles,
                      const std::vector<std::string>& arguments) {
  if (arguments.size() != 1) return exited(1, "", "mdfind: exactly one query is understood here\n");
  constexpr std::string_view prefix = "kMDItemCFBundleIdentifier == '";
  const auto& query = arguments[0];
  // The prefix itself ends in a quote, so the bare prefix passes the first two tests. The size
  // test demands a separate closing quote; without it the length computed below would wrap around.
  if (!query.starts_with(prefix) || !query.ends_with('\'') || query.size() < prefix.size() + 1)
    return exited(0, "", "");
  // For the identifier com.a.b the query has 38 characters and the prefix 30, so 38 - 30 - 1 = 7
  // characters remain, without the closing quote.
  auto id = std::string_view(query).substr(prefix.size(), query.size() - prefix.size() - 1);
  std::string found;
  for (const auto& bundle : bundles) {
    // The comparison is case-sensitive, unlike `application_path_for_bundle_id`. Each hit adds one
    // line, and no hit gives empty output with exit code 0.
    if (bundle.path && bundle.bundle_id == id) found += *bundle.path + "\n";
  }
  return exited(0, found, "");
}

// "/Applications/Notes.app" gives "Notes", the same rule `Opener::open` uses to name a launched
// application.
std::string stem_of(std::string_view path) {
  auto name = path.substr(path.find_last_of('/') + 1);
  if (name.ends_with(".app")) name.remove_suffix(4);
  return std::string(name);
}

// `codesign --verify [options] PATH` says nothing when the signature holds.
ProcessOutcome verify(const SimBundle& bundle, const std::string& path) {
  // Unsigned code never gets here, because `codesign` reports it earlier for both modes.
  if (bundle.signature == Signature::broken) {
    return exited(1, "",
                  fmt::format("{}: a sealed resource is missing or invalid\nfile modified: "
                              "{}/Contents/Resources/Info.plist\n",
                              path, path));
  }
  return exited(0, "", "");
}

// `codesign -dv --verbose=4 PATH` writes its description to standard error;
// `codesign --verify ... PATH` checks the signature.
ProcessOutcome codesign(const std::vector<SimBundle>& bundles,
                        const std::vector<std::string>& arguments) {
  const bool verifying = !arguments.empty() && arguments[0] == "--verify";
  // Two arguments are the least, so that the last one, taken as the path, is not the option
  // itself.
  if (arguments.size() < 2 || (arguments[0] != "-dv" && !verifying))
    return exited(1, "", "codesign: only -dv and --verify are understood here\n");
  const auto& path = arguments.back();
  // The path must equal the bundle's exactly, so an added trailing slash finds nothing. Bundles
  // without a path never match.
  auto bundle = std::ranges::find(bundles, std::optional<std::string>(path), &SimBundle::path);
  if (bundle == bundles.end())
    return exited(1, "", fmt::format("{}: No such file or directory\n", path));
  if (bundle->signature == Signature::unsigned_code) {
    return exited(1, "", fmt::format("{}: code object is not signed at all\n", path));
  }
  if (verifying) return verify(*bundle, path);
  auto stem = stem_of(path);
  // A bundle without an identifier is described by its file name stem instead.
  std::string description = fmt::format(
      "Executable={}/Contents/MacOS/{}\nIdentifier={}\nFormat=app bundle with Mach-O universal "
      "(x86_64 arm64)\n"
      "CodeDirectory v=20500 size=1024 flags=0x10000(runtime) hashes=20+7 location=embedded\n",
      path, stem, bundle->bundle_id.value_or(stem));
  if (bundle->signature == Signature::apple) {
    description +=
        "Authority=Software Signing\nAuthority=Apple Code Signing Certification Authority\n"
        "Authority=Apple Root CA\nInfo.plist entries=34\nTeamIdentifier=not set\n";
  } else {
    // Covers a broken signature too: describing such a bundle succeeds, and only --verify reports
    // the damage.
    description += fmt::format(
        "Authority=Developer ID Application: {} ({})\nAuthority=Developer ID Certification "
        "Authority\n"
        "Authority=Apple Root CA\nInfo.plist entries=30\nTeamIdentifier={}\n",
        stem, *bundle->team, *bundle->team);
  }
  description +=
      "Sealed Resources version=2 rules=13 files=42\nInternal requirements count=1 size=212\n";
  return exited(0, "", description);
}

}  // namespace

std::expected<ProcessOutcome, std::string> ProcessRunner::run_process(
    const ProcessRequest& request) {
  if (names_tool(request.program, "osascript")) {
    SafariRun run;
    {
      std::lock_guard lock(machine_.mutex);
      run = run_osascript(machine_.scenario, request.arguments);
    }
    // The script is read from index 1 and its argument from index 3; a shorter list journals null
    // for what is absent.
    const auto& a = request.arguments;
    machine_.journal.record(
        {{"kind", "osascript"},
         {"script", a.size() > 1 ? nlohmann::ordered_json(a[1]) : nlohmann::ordered_json()},
         {"argument", a.size() > 3 ? nlohmann::ordered_json(a[3]) : nlohmann::ordered_json()}});
    // Effects follow the "osascript" entry, so the run has a lower "seq" than what it caused.
    for (auto& effect : run.effects) machine_.journal.record(std::move(effect));
    // The page server's answer replaces `run.outcome`. The exchange may last up to its 60-second
    // limit, so it happens with the machine's mutex released.
    if (run.in_page) return run_in_page_server(*run.in_page);
    return run.outcome;
  }
  bool is_mdfind = names_tool(request.program, "mdfind");
  if (!is_mdfind && !names_tool(request.program, "codesign"))
    return fallback_->run_process(request);
  std::vector<SimBundle> bundles;
  {
    std::lock_guard lock(machine_.mutex);
    bundles = machine_.bundles();
  }
  return is_mdfind ? mdfind(bundles, request.arguments) : codesign(bundles, request.arguments);
}

}  // namespace olvy_os::platform::sim
