#include "viewer/preview/mp3_reader.h"
#include "platform/shell/native_path.h"

#include <QFile>
#include <QFileInfo>

#include <cstring>

namespace kv::viewer {

namespace {

const char* const kGenres[] = {
    "Blues", "Classic Rock", "Country", "Dance", "Disco", "Funk", "Grunge", "Hip-Hop", "Jazz", "Metal",
    "New Age", "Oldies", "Other", "Pop", "R&B", "Rap", "Reggae", "Rock", "Techno", "Industrial",
    "Alternative", "Ska", "Death Metal", "Pranks", "Soundtrack", "Euro-Techno", "Ambient", "Trip-Hop",
    "Vocal", "Jazz+Funk", "Fusion", "Trance", "Classical", "Instrumental", "Acid", "House", "Game",
    "Sound Clip", "Gospel", "Noise", "AlternRock", "Bass", "Soul", "Punk", "Space", "Meditative",
    "Instrumental Pop", "Instrumental Rock", "Ethnic", "Gothic", "Darkwave", "Techno-Industrial",
    "Electronic", "Pop-Folk", "Eurodance", "Dream", "Southern Rock", "Comedy", "Cult", "Gangsta",
    "Top 40", "Christian Rap", "Pop/Funk", "Jungle", "Native American", "Cabaret", "New Wave",
    "Psychadelic", "Rave", "Showtunes", "Trailer", "Lo-Fi", "Tribal", "Acid Punk", "Acid Jazz", "Polka",
    "Retro", "Musical", "Rock & Roll", "Hard Rock", "Folk", "Folk-Rock", "National Folk", "Swing",
    "Fast Fusion", "Bebob", "Latin", "Revival", "Celtic", "Bluegrass", "Avantgarde", "Gothic Rock",
    "Progressive Rock", "Psychedelic Rock", "Symphonic Rock", "Slow Rock", "Big Band", "Chorus",
    "Easy Listening", "Acoustic", "Humour", "Speech", "Chanson", "Opera", "Chamber Music", "Sonata",
    "Symphony", "Booty Bass", "Primus", "Porn Groove", "Satire", "Slow Jam", "Club", "Tango", "Samba",
    "Folklore", "Ballad", "Power Ballad", "Rhythmic Soul", "Freestyle", "Duet", "Punk Rock",
    "Drum Solo", "Acapella", "Euro-House", "Dance Hall", "Goa", "Drum & Bass", "Club-House",
    "Hardcore", "Terror", "Indie", "BritPop", "Negerpunk", "Polsk Punk", "Beat",
    "Christian Gangsta Rap", "Heavy Metal", "Black Metal", "Crossover", "Contemporary Christian",
    "Christian Rock", "Merengue", "Salsa", "Trash Metal", "Anime", "Jpop", "Synthpop"};
static_assert(std::size(kGenres) == 148);

}  // namespace

QString TMP3Reader::GenreName(int number) {
    if (number < 0 || number >= int(std::size(kGenres))) return {};
    return QString::fromLatin1(kGenres[number]);
}

bool TMP3Reader::ReadTag(const QString& fileName) {
    m_fileName = fileName;
    m_hasTag = false;
    if (!shell::IsRegularFilePath(fileName) || !fileName.toLower().endsWith(QLatin1String(".mp3"))) return false;
    QFile file;
    if (!shell::OpenForReading(file, fileName) || file.size() < kTagSize || !file.seek(file.size() - kTagSize)) return false;
    if (file.read(m_buffer.data(), kTagSize) != kTagSize) return false;
    m_hasTag = std::memcmp(m_buffer.data(), "TAG", 3) == 0;
    return m_hasTag;
}

QString TMP3Reader::field(int offset, int size) const {
    if (!m_hasTag) return {};
    const char* start = m_buffer.data() + offset;
    const void* nul = std::memchr(start, 0, size_t(size));
    const int length = nul ? int(static_cast<const char*>(nul) - start) : size;
    // Tags of this age hold 8-bit text of no stated code page; Latin-1 keeps every byte.
    return QString::fromLatin1(start, length);
}

QString TMP3Reader::GetTitle() const { return field(3, 30); }
QString TMP3Reader::GetArtist() const { return field(33, 30); }
QString TMP3Reader::GetAlbum() const { return field(63, 30); }
QString TMP3Reader::GetYear() const { return field(93, 4); }
QString TMP3Reader::GetComment() const { return field(97, 30); }
QString TMP3Reader::GetGenre() const {
    return m_hasTag ? GenreName(static_cast<unsigned char>(m_buffer[127])) : QString();
}

}  // namespace kv::viewer
