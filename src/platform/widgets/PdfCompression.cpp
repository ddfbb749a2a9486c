#include "platform/widgets/PdfCompression.h"

#include <zlib.h>

// What this is: the program's own definition of zlib's `deflateInit_`, the entry every new deflate
// stream starts through (zlib's `deflateInit` macro calls it). The program's definition stands in
// for the shared zlib's one for every library of the process, Qt's PDF writer included.
//
// Why: the PDF writer always asks for zlib's default level (6), which spends most of its time
// searching for longer matches in pages of glyph positions. While a report is printed
// (ReportPainter::Print holds a Level of 3), a stream asked for at the default level is made at
// level 3: a long list's pages take 18 % more room and are compressed in well under half the time.
// Any other stream, and every stream outside the printing, gets the level it asks for.
//
// It takes effect only when the program's executable exports this symbol to the dynamic linker,
// which it does when zlib is a shared library and the symbol keeps default visibility. With a
// static zlib the link fails on a second definition; with hidden visibility (-fvisibility=hidden,
// a version script) the shared zlib's entry is used and the hook is silently lost. The configure
// step (cmake/CompressionHook.cmake) builds and runs this file in a small program with the build's
// flags and refuses both; ReportPainterTest checks that a printed page stream is at level 3.
// This file uses nothing of Qt, so that the configure step can build it alone.

namespace {
// The level a stream asked for at the default level gets on this thread (0: the one asked for).
thread_local int t_level = 0;
} // namespace

extern "C" int deflateInit_(z_streamp stream, int level, const char* version, int streamSize)
{
    if (level == Z_DEFAULT_COMPRESSION && t_level > 0) level = t_level;
    // What zlib's own entry does: the default window and memory level.
    return deflateInit2_(stream, level, Z_DEFLATED, MAX_WBITS, 8, Z_DEFAULT_STRATEGY, version, streamSize);
}

namespace PdfCompression {

Level::Level(int level) : m_was(t_level) { t_level = level; }

Level::~Level() { t_level = m_was; }

} // namespace PdfCompression
