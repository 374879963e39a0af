/*
 * Turns 0xRRGGBB pixels into an 8-bit RGB PNG and back. Writing uses libpng's row interface: bytes
 * pass through put_bytes into a stdio file, and an error jumps from quiet_error back to the setjmp
 * in write_png, which frees the structs and reports through fail. Reading uses libpng's simplified
 * interface, which returns failures as a message and needs no jump. Both directions tell the
 * caller the reason through the error string.
 */
#include "platform/png_image.h"

#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "platform/frame.h"
#include "platform/shown.h"

namespace {

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// The PNG's bytes go out here, so that a failed write keeps its cause (errno) and libpng
// prints nothing of its own.
struct Sink {
    std::FILE* file;
    int error = 0;
};

void put_bytes(png_structp png, png_bytep data, std::size_t size) {
    Sink* sink = static_cast<Sink*>(png_get_io_ptr(png));
    if (std::fwrite(data, 1, size, sink->file) != size) {
        // A short write that left errno at 0 still has to count as an error, since 0 in the sink
        // means none.
        sink->error = errno != 0 ? errno : EIO;
        png_error(png, "write");
    }
}

void flush_bytes(png_structp png) {
    Sink* sink = static_cast<Sink*>(png_get_io_ptr(png));
    if (std::fflush(sink->file) != 0 && sink->error == 0) sink->error = errno;
}

[[noreturn]] void quiet_error(png_structp png, png_const_charp) {
    // libpng requires that its error handler never returns; this lands in write_png's setjmp
    // branch with the value 1.
    png_longjmp(png, 1);
}

void quiet_warning(png_structp, png_const_charp) {}

// What a failed shot wrote is removed: the plain file it made, never a device or a link.
void remove_written(const std::string& path, std::FILE* file) {
    struct stat written {};
    struct stat named {};
    // The name is removed only while it still leads to the file that was opened, by device and
    // inode. lstat looks at a link itself, so a path that is a symbolic link does not match and
    // stays.
    if (::fstat(::fileno(file), &written) == 0 && S_ISREG(written.st_mode) &&
        ::lstat(path.c_str(), &named) == 0 && named.st_ino == written.st_ino &&
        named.st_dev == written.st_dev) {
        ::unlink(path.c_str());
    }
}

}  // namespace

// Mended: a shot that cannot be written says why in one line and leaves no file. A full disk
// printed libpng's "Write Error" and "PNG encoding failed", naming neither the cause, and left
// an empty picture behind.
bool write_png(const std::string& path, const RgbImage& image, std::string* error) {
    File f(std::fopen(path.c_str(), "wb"));
    if (!f) {
        *error = "cannot write " + shown::name(path) + ": " + std::strerror(errno);
        return false;
    }
    Sink sink{f.get()};
    // The system's cause, if the sink kept one, goes before the general text. f must still be open
    // here, because remove_written asks its descriptor which file was written.
    const auto fail = [&](const char* otherwise) {
        *error = "cannot write " + shown::name(path) + ": " +
                 (sink.error ? std::strerror(sink.error) : otherwise);
        remove_written(path, f.get());
        return false;
    };
    png_structp png =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, quiet_error, quiet_warning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        // Also reached with png null, which libpng accepts as nothing to free.
        png_destroy_write_struct(&png, nullptr);
        return fail("out of memory");
    }
    // Made before setjmp, because a longjmp runs no destructors: this way the row outlives the
    // jump and is freed by the normal return.
    std::vector<png_byte> row(std::size_t(image.width) * 3);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return fail("PNG encoding failed");
    }
    png_set_write_fn(png, &sink, put_bytes, flush_bytes);
    png_set_IHDR(png, info, png_uint_32(image.width), png_uint_32(image.height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const std::uint32_t c = image.at(x, y);
            // The casts keep the low 8 bits, so 0xAA5500 becomes the bytes AA, 55, 00.
            row[std::size_t(x) * 3] = png_byte(c >> 16);
            row[std::size_t(x) * 3 + 1] = png_byte(c >> 8);
            row[std::size_t(x) * 3 + 2] = png_byte(c);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // The last bytes may still sit in stdio's buffer, so a full disk can show up only now.
    if (std::fflush(f.get()) != 0 && sink.error == 0) sink.error = errno;
    // The text is empty because sink.error is set here and supplies the message.
    if (sink.error) return fail("");
    // release gives up ownership first, so that FileCloser does not close the file a second time.
    if (std::fclose(f.release()) != 0) {
        *error = "cannot write " + shown::name(path) + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

std::optional<RgbImage> read_png(const std::string& path, std::string* error) {
    png_image img;
    std::memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&img, path.c_str())) {
        *error = "cannot read " + shown::name(path) + ": " + img.message;
        return std::nullopt;
    }
    // Asking for RGB makes libpng convert other stored formats to three bytes a pixel. It has to
    // be set before PNG_IMAGE_SIZE, which depends on it.
    img.format = PNG_FORMAT_RGB;
    std::vector<png_byte> bytes(PNG_IMAGE_SIZE(img));
    // A row stride of 0 means rows without padding, which the i * 3 indexing below relies on.
    if (!png_image_finish_read(&img, nullptr, bytes.data(), 0, nullptr)) {
        *error = "cannot read " + shown::name(path) + ": " + img.message;
        png_image_free(&img);
        return std::nullopt;
    }
    RgbImage out{int(img.width), int(img.height), {}};
    out.pixels.resize(std::size_t(out.width) * out.height);
    for (std::size_t i = 0; i < out.pixels.size(); ++i) {
        out.pixels[i] = std::uint32_t(bytes[i * 3]) << 16 | std::uint32_t(bytes[i * 3 + 1]) << 8 |
                        bytes[i * 3 + 2];
    }
    return out;
}
