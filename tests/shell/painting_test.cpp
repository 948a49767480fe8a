#include "shell/painting.hpp"

#include <map>
#include <string>

#include <gtest/gtest.h>

namespace olvy_os::shell {
namespace {

TEST(Painting, PaintsOnTheCpuWhereGlRunsInSoftwareUnlessTheUserChose) {
  using Env = std::map<std::string, std::string>;
  struct Case {
    const char* label;
    Env env;
    bool render_node;
    Painting expected;
  };
  const Case cases[] = {
      {"no GPU", {}, false, Painting::cpu},
      {"a GPU", {}, true, Painting::as_configured},
      {"a GPU, Mesa told to render in software",
       {{"LIBGL_ALWAYS_SOFTWARE", "1"}},
       true,
       Painting::cpu},
      {"a GPU, llvmpipe", {{"GALLIUM_DRIVER", "llvmpipe"}}, true, Painting::cpu},
      {"a GPU, softpipe", {{"GALLIUM_DRIVER", "softpipe"}}, true, Painting::cpu},
      {"a GPU, another driver", {{"GALLIUM_DRIVER", "radeonsi"}}, true, Painting::as_configured},
      {"a GPU, software off", {{"LIBGL_ALWAYS_SOFTWARE", "0"}}, true, Painting::as_configured},
      {"no GPU, the user wants GPU painting",
       {{"WEBKIT_SKIA_ENABLE_CPU_RENDERING", "0"}},
       false,
       Painting::as_configured},
      {"no GPU, the user wants CPU painting",
       {{"WEBKIT_SKIA_ENABLE_CPU_RENDERING", "1"}},
       false,
       Painting::as_configured},
  };
  for (const auto& c : cases) {
    auto env = [&](const char* name) -> const char* {
      auto it = c.env.find(name);
      return it == c.env.end() ? nullptr : it->second.c_str();
    };
    EXPECT_EQ(choose_painting(env, c.render_node), c.expected) << c.label;
  }
}

}  // namespace
}  // namespace olvy_os::shell
