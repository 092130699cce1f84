#pragma once
// The ID3v1 tag: the last 128 bytes of an MP3 file.
#include <QString>

#include <array>

namespace kv::viewer {

class TMP3Reader {
public:
    static constexpr int kTagSize = 128;

    // True when the file exists, its lower-cased extension is ".mp3", its last 128 bytes could be
    // read and they begin with "TAG".
    bool ReadTag(const QString& fileName);

    bool HasTag() const { return m_hasTag; }
    const QString& FileName() const { return m_fileName; }

    // Each empty without a tag.
    QString GetTitle() const;
    QString GetArtist() const;
    QString GetAlbum() const;
    QString GetYear() const;
    QString GetComment() const;
    // The name for the genre byte; empty for 148 and above.
    QString GetGenre() const;

    static QString GenreName(int number);

private:
    QString field(int offset, int size) const;

    std::array<char, kTagSize> m_buffer{};
    bool m_hasTag = false;
    QString m_fileName;
};

}  // namespace kv::viewer
