#include "host/host.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <string>

#include "api/client.hpp"
#include "cli/cli.hpp"
#include "commands/shared/report.hpp"
#include "core/text.hpp"
#include "host/held.hpp"
#include "host/redact.hpp"
#include "output/output.hpp"
#include "sdk/sdk.hpp"

namespace orvo {

namespace {

const char* const ROOT_HELP = "Manage advertising on the Orvo ad platform.";
const char* const ADS_HELP = "Manage Orvo ads: campaigns, ad sets, creatives, ads and more.";

// An option given (even as "") wins over the environment variable.
std::optional<std::string> option_or_env(const std::optional<std::string>& option,
                                         const Environment& env, const char* name) {
  if (option) return option;
  return env_value(env, name);
}

// One invocation, printing through `io`.
int invoke(const std::vector<std::string>& args, const Environment& env, Io& io) {
  // Command output is held back until the command ends, or until the command says that
  // nothing can cut it short any more.
  HeldOutput held(io.out);
  std::ostream held_out(&held);
  Io command_io{held_out, io.err, io.in, io.out_tty, io.err_tty};
  auto release = [&] { held.release(); };
  try {
    cli::Program program("orvo", ROOT_HELP);
    auto output = program.root_options().choice(
        {.names = "--output", .help = "Output format.", .show_default = true},
        {"table", "json", "plain"}, "table", true);
    program.root_options().version({.names = "--version", .help = "Show the version and exit."},
                                   "orvo, version " ORVO_VERSION);

    cli::Group& ads = program.root().group("ads", ADS_HELP);
    cli::Command ads_options(ads.app());
    auto ad_account_id = ads_options.text(
        {.names = "--ad-account-id", .help = "Ad account ID (overrides AD_ACCOUNT_ID)."});
    auto business_id = ads_options.text(
        {.names = "--business-id", .help = "Business ID (overrides BUSINESS_ID)."});

    std::vector<cli::Mount> mounts = cli::registered_groups();
    std::sort(mounts.begin(), mounts.end(),
              [](const cli::Mount& a, const cli::Mount& b) { return std::strcmp(a.name, b.name) < 0; });
    for (const auto& mount : mounts) mount.mount(ads);

    if (auto status = program.parse(args, io)) return *status;

    api::Session session(env);
    Context ctx{command_io, *output, option_or_env(*ad_account_id, env, "AD_ACCOUNT_ID"),
                option_or_env(*business_id, env, "BUSINESS_ID"), &session, release};
    program.run(ctx);
    release();
    return 0;
  } catch (const Exit& exit) {
    release();
    return exit.status;
  } catch (const sdk::TessalyRequestError& error) {
    release();
    output::echo_error(io, commands::shared::api_error_text(error, commands::shared::ApiReport::Short));
    return 4;
  } catch (const api::ConfigError& error) {
    release();
    output::echo_error(io, error.what());
    return 2;
  } catch (const sdk::InvalidIdentifier& error) {
    release();
    output::echo_error(io, error.what());
    return 2;
  } catch (const sdk::TransportError& error) {
    // Unreachable, no answer in time, or a change whose outcome is unknown: the error says which.
    output::echo_error(io, text::printable(error.what(), '\n'));
    return 1;
  } catch (const std::exception& error) {
    release();
    output::echo_error(io, error.what());
    return 1;
  } catch (...) {
    release();
    output::echo_error(io, "unexpected failure");
    return 1;
  }
}

}  // namespace

int run(const std::vector<std::string>& args, const Environment& env, Io& io) {
  // Everything printed passes the token filter, on every path out of the invocation.
  const std::string token = env_value(env, "ACCESS_TOKEN").value_or("");
  RedactedStream out(io.out, token), err(io.err, token);
  Io shown{out.stream(), err.stream(), io.in, io.out_tty, io.err_tty, io.out_errno};
  int status = invoke(args, env, shown);
  out.finish();

  // Output lost to a full disk must not pass for success; a reader that went away (a closed
  // pipe) is no failure of ours.
  if (!io.out) {
    int cause = io.out_errno ? *io.out_errno : 0;
    if (cause != EPIPE) {
      output::echo_error(shown, std::string("cannot write the output") +
                                    (cause ? std::string(": ") + std::strerror(cause) : ""));
      if (status == 0) status = 1;
    }
  }
  err.finish();
  return status;
}

}  // namespace orvo
