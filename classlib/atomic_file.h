#pragma once
// A file of the user's, replaced atomically. The bytes go to a temporary file in the same
// folder; Commit syncs it to disk, closes it and renames it over the target, and only when
// every step (and every earlier write) succeeded. On any failure, or when the writer is
// dropped without Commit, the old file stays byte for byte as it was and the temporary file
// is removed.
//
// A target that is a symbolic link to a plain file (or to no file yet) is written through: the
// file the link points at is replaced and the link stays a link. A link to a device or a pipe
// is replaced itself, never what it points at. A name that is itself a device, a pipe or a
// socket is refused, and so are a link to a folder, a loop of links, and a plain file the user
// may not write (for the link's target when the name is a link): no temporary file is made
// and the name stays as it is. The new file takes the permissions of the plain file it
// replaces, or those a new file of the user gets (0666 less the umask).
//
// Every file of the user's is written through it: saves, the settings file, and the printer's
// output file, which a PDF device draws into the temporary file by its name.
#include "streams.h"

#include <cstddef>
#include <cstdint>
#include <string>

class TAtomicFile {
public:
    // Creates the temporary file; IsOpen tells whether that worked (errno is kept).
    explicit TAtomicFile(const std::string& fileName);
    ~TAtomicFile();
    TAtomicFile(const TAtomicFile&) = delete;
    TAtomicFile& operator=(const TAtomicFile&) = delete;

    bool IsOpen() const { return fd_ >= 0; }
    // The save's own failure message, told why when the name is no plain file, a link to a
    // folder or a loop of links.
    std::string Explained(const std::string& message) const;
    // "Cannot create file %s", explained: what a writer that could not open says.
    std::string CreateError() const;
    // Raises EFCreateError with CreateError unless the file is open.
    void CheckOpen() const;
    // The file the rename replaces: the link's target when the name is a link.
    const std::string& Target() const { return target_; }
    // The temporary file, for a writer that writes it by its name; empty unless it was made.
    const std::string& TempName() const { return temp_; }

    // Writes the whole block; false (and a failed Commit) when the system refused part of it.
    // Callers hand over large blocks: every call is one system write loop.
    bool Write(const void* data, size_t count);
    // Syncs and closes the temporary file; false when that or an earlier write failed.
    bool Close();
    // Closes (unless Close did already) and renames; false when any step failed.
    bool Commit();

private:
    std::string fileName_;
    std::string target_;
    std::string temp_;
    enum class Refusal { None, NotPlainFile, LinkToFolder, LinkLoop };
    Refusal refusal_ = Refusal::None;
    int fd_ = -1;
    bool failed_ = false;
    bool closed_ = false;
    bool committed_ = false;
    int64_t written_ = 0; // bytes handed to the system so far
};

// The same as a write-only stream, for code that saves through TStream. WriteBuffer raises
// EWriteError when a write fails; reading, seeking and sizing are refused.
class TAtomicFileStream : public TStream {
public:
    explicit TAtomicFileStream(const std::string& fileName) : file_(fileName) {}

    TAtomicFile& File() { return file_; }

    int64_t Read(void* buffer, int64_t count) override;
    int64_t Write(const void* buffer, int64_t count) override;
    int64_t Seek(int64_t offset, TSeekOrigin origin) override;
    void SetSize(int64_t size) override;

private:
    TAtomicFile file_;
    int64_t position_ = 0;
};
