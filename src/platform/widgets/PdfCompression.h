#pragma once

// The deflate level of the page streams Qt's PDF writer makes while a report is printed. The writer
// asks zlib for its default level on every stream; this unit stands in for zlib's entry for a new
// stream (PdfCompression.cpp) so that, while a Level is alive on the printing thread, a stream
// asked for at the default level is made at the Level's level instead.
namespace PdfCompression {

// For its lifetime on the calling thread, a stream asked for at zlib's default level is made at
// `level`; the level before it comes back when it ends. Nests.
class Level {
public:
    explicit Level(int level);
    ~Level();
    Level(const Level&) = delete;
    Level& operator=(const Level&) = delete;

private:
    int m_was;
};

} // namespace PdfCompression
