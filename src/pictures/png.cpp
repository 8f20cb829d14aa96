#include <png.h>

#include <csetjmp>

#include "pictures/encoders.h"

namespace swfgen::pictures {
namespace {

void Append(png_structp png, png_bytep data, png_size_t size) {
  auto* out = static_cast<std::string*>(png_get_io_ptr(png));
  out->append(reinterpret_cast<const char*>(data), size);
}

// rows: the image's pixels, RGB or RGBA; false when libpng fails.
bool WriteRows(int width, int height, bool opaque, const uint8_t* rows,
               std::string& out) {
  png_structp png =
      png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, &out, Append, nullptr);
  // Pictures are written once and often: a fast zlib level with the
  // filters that suit drawn pictures keeps them small enough.
  png_set_compression_level(png, 2);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB | PNG_FILTER_UP);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width),
               static_cast<png_uint_32>(height), 8,
               opaque ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGB_ALPHA,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE,
               PNG_FILTER_TYPE_BASE);
  png_write_info(png, info);
  const size_t stride = static_cast<size_t>(width) * (opaque ? 3 : 4);
  for (int y = 0; y < height; ++y)
    png_write_row(png, const_cast<png_bytep>(rows + stride * y));
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

std::string EncodePng(const Image& image) {
  bool opaque = true;
  for (uint32_t pixel : image.pixels)
    if ((pixel >> 24) != 0xff) {
      opaque = false;
      break;
    }
  std::vector<uint8_t> rows;
  rows.reserve(image.pixels.size() * (opaque ? 3 : 4));
  for (uint32_t pixel : image.pixels) {
    const RGBA c = Unpremultiplied(pixel);
    rows.push_back(c.r);
    rows.push_back(c.g);
    rows.push_back(c.b);
    if (!opaque) rows.push_back(c.a);
  }
  std::string out;
  if (!WriteRows(image.width, image.height, opaque, rows.data(), out))
    throw std::bad_alloc();  // libpng fails only when memory runs out
  return out;
}

}  // namespace swfgen::pictures
