#pragma once

#include <functional>
#include <string_view>

// How WebKit paints the pages. Its GPU painting goes through the machine's GL
// renderer; where that renderer runs in software (Mesa's llvmpipe or softpipe,
// on a machine without a GPU) painting on the CPU costs less and does not
// crash in the renderer. Chosen once, before WebKit starts.
namespace olvy_os::shell {

// The environment setting WebKit reads; the user's own value always wins.
inline constexpr std::string_view cpu_painting_variable = "WEBKIT_SKIA_ENABLE_CPU_RENDERING";

enum class Painting { as_configured, cpu };

// `env` reads an environment variable (null when unset); `has_render_node`
// says whether a GPU render node (/dev/dri/renderD*) exists. CPU painting
// when the user set nothing and the GL renderer is a software one: no render
// node, or Mesa told to render in software (LIBGL_ALWAYS_SOFTWARE,
// GALLIUM_DRIVER=llvmpipe|softpipe|swrast).
Painting choose_painting(const std::function<const char*(const char*)>& env, bool has_render_node);

// Whether this machine has a GPU render node.
bool has_gpu_render_node();

// Chooses for this process and sets the variable for WebKit (and its web
// processes, which inherit it) when CPU painting is chosen. Call before any
// thread starts. Answers the choice.
Painting apply_painting_choice();

}  // namespace olvy_os::shell
