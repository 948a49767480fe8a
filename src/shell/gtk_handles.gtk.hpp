#pragma once

// Owning types for the C handles of GLib, GTK and WebKit, so each handle has
// an owner from the moment it is made. Included by *.gtk.cpp files only.

#include <memory>

#include <glib-object.h>
#include <glib.h>
#include <libsoup/soup.h>
#include <webkit2/webkit2.h>

namespace olvy_os::shell::gtk {

struct GObjectUnref {
  void operator()(gpointer object) const {
    if (object != nullptr) g_object_unref(object);
  }
};
// A GObject reference. For widgets and other floating objects, take
// ownership with adopt_floating.
template <typename T>
using Ref = std::unique_ptr<T, GObjectUnref>;

// Owns an object that came with a reference of its own (transfer full).
template <typename T>
Ref<T> adopt(T* object) {
  return Ref<T>(object);
}

// Owns a floating object (a widget not yet in a container) by sinking it.
template <typename T>
Ref<T> adopt_floating(T* object) {
  g_object_ref_sink(object);
  return Ref<T>(object);
}

struct ErrorFree {
  void operator()(GError* error) const {
    if (error != nullptr) g_error_free(error);
  }
};
using Error = std::unique_ptr<GError, ErrorFree>;

struct CharFree {
  void operator()(char* text) const { g_free(text); }
};
using Chars = std::unique_ptr<char, CharFree>;

struct BytesUnref {
  void operator()(GBytes* bytes) const {
    if (bytes != nullptr) g_bytes_unref(bytes);
  }
};
using Bytes = std::unique_ptr<GBytes, BytesUnref>;

struct VariantUnref {
  void operator()(GVariant* variant) const {
    if (variant != nullptr) g_variant_unref(variant);
  }
};
// Owns a GVariant; a floating one is sunk on adoption.
using Variant = std::unique_ptr<GVariant, VariantUnref>;
inline Variant adopt_variant(GVariant* variant) {
  return Variant(g_variant_ref_sink(variant));
}

struct UserScriptUnref {
  void operator()(WebKitUserScript* script) const {
    if (script != nullptr) webkit_user_script_unref(script);
  }
};
using UserScript = std::unique_ptr<WebKitUserScript, UserScriptUnref>;

struct HeadersUnref {
  void operator()(SoupMessageHeaders* headers) const {
    if (headers != nullptr) soup_message_headers_unref(headers);
  }
};
using Headers = std::unique_ptr<SoupMessageHeaders, HeadersUnref>;

struct AppInfoUnref {
  void operator()(WebKitApplicationInfo* info) const {
    if (info != nullptr) webkit_application_info_unref(info);
  }
};
using ApplicationInfo = std::unique_ptr<WebKitApplicationInfo, AppInfoUnref>;

}  // namespace olvy_os::shell::gtk
