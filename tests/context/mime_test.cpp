/*
 * Checks how a content type is chosen for a key and its bytes, through type_for and through the
 * signature lookup type_for_signature alone. A table pairs keys and contents with the expected
 * type, and two smaller tests pin the SVG exception and the inputs that carry no signature.
 */
#include "context/mime.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace olvy_os::context::mime {
namespace {

using namespace std::string_literals;

// Converts each char to std::uint8_t, so "\x89" arrives as 0x89 even where char is signed.
std::vector<std::uint8_t> bytes(std::string_view text) {
  return {text.begin(), text.end()};
}

TEST(MimeType, PrefersTheSignatureThenTheExtension) {
  struct Case {
    const char* key;
    std::string content;
    const char* type;
  };
  // PNG bytes under ".bin" give image/png, while "zz" under ".bin" falls to the extension's
  // application/octet-stream; an unknown or absent extension ends at text/html. The s suffix keeps
  // embedded NULs: without it the icon's content would be empty, as its first byte is NUL.
  const Case cases[] = {
      {"/assets/logo.png", "\x89PNG\r\n\x1A\nrest", "image/png"},
      {"/assets/logo.bin", "\x89PNG\r\n\x1A\nrest", "image/png"},
      {"/voice/intro.mp3", "ID3\x04\x00", "audio/mpeg"},
      {"/voice/raw.mp3", "\xFF\xFB\x90\x00", "audio/mpeg"},
      {"/assets/favicon.ico", "\x00\x00\x01\x00\x01\x00"s, "image/vnd.microsoft.icon"},
      {"/assets/photo.jpg", "\xFF\xD8\xFF\xE0", "image/jpeg"},
      {"/assets/pic.webp", "RIFF\x10\x00\x00\x00WEBPVP8 "s, "image/webp"},
      {"/assets/font.woff2", "wOF2\x00\x01", "font/woff2"},
      {"/assets/index-ab.js", "export const a=1;", "text/javascript"},
      {"/assets/mod.mjs", "export {}", "text/javascript"},
      {"/assets/index.css", "body{}", "text/css"},
      {"/assets/x.less", "a{}", "text/css"},
      {"/index.html", "<!doctype html>", "text/html"},
      {"/data.json", "{}", "application/json"},
      {"/data.jsonld", "{}", "application/ld+json"},
      {"/t.csv", "a,b", "text/csv"},
      {"/icon.svg", "<svg xmlns='http://www.w3.org/2000/svg'/>", "image/svg+xml"},
      {"/notes.txt", "hello", "text/plain"},
      {"/doc.rtf", "{\\rtf1}", "application/rtf"},
      {"/clip.mp4", "not really", "video/mp4"},
      {"/blob.bin", "zz", "application/octet-stream"},
      {"/unknown.xyz", "zz", "text/html"},
      {"/login", "", "text/html"},
  };
  for (const auto& c : cases) EXPECT_EQ(type_for(c.key, bytes(c.content)), c.type) << c.key;
}

// "ID3" also opens the intro.mp3 case, where it goes with audio/mpeg; here the extension must win
// over it.
TEST(MimeType, LeavesSvgToItsExtensionEvenWhenTheBytesLookLikeSomethingElse) {
  EXPECT_EQ(type_for("/a.svg", bytes("ID3 is not an mp3 here")), "image/svg+xml");
}

// "RIFF" alone is not enough for WebP, whose name comes only at byte 8. An empty answer means no
// signature matched.
TEST(MimeType, FindsNoSignatureInTextOrShortInput) {
  for (std::string_view text : {"", "R", "RIFF", "<html>", "export default 1"}) {
    EXPECT_EQ(type_for_signature(bytes(text)), "") << text;
  }
}

}  // namespace
}  // namespace olvy_os::context::mime
