#pragma once

#include <QString>
#include <QStringList>

#include <array>
#include <memory>

#include "flyer/writer/flyer_host.h"
#include "flyer/writer/flyer_picture.h"
#include "flyer/writer/flyer_messages.h"
#include "flyer/writer/flyer_program.h"
#include "platform/win/wintypes.h"

class QRect;

namespace kv::files {
class SafeFileWriter;
}

namespace kv::flyer {

// Writes one flyer program file: the player stub "Rivuz.dat" from the program folder, then every
// picture as a JPEG stream (converted, optionally downscaled, re-encoded and captioned), the
// index and the trailer. Reports progress to a window by messages and stops when cancelled.
// The file is written under a temporary name beside the target and renamed over it only when
// the build succeeds, so an earlier flyer of that name survives a failed or cancelled build.
class TFlyer {
public:
    explicit TFlyer(FlyerHost* dialog);
    ~TFlyer();
    TFlyer(const TFlyer&) = delete;
    TFlyer& operator=(const TFlyer&) = delete;

    void Reset();
    void AddFile(const QString& path);
    int GetFileCount() const;

    void SetBackColor(int32_t color);
    void SetQuality(int32_t quality);
    // The first number bounds the picture's height, the second its width; 0, 0 for no bound.
    void SetMaxSize(int32_t first, int32_t second);
    void SetOutputFile(const QString& path);  // the extension becomes ".exe"
    void SetSendByMail(bool flag);
    QString GetOutputFile() const;

    // Writes the flyer; answers S_OK, kNoFiles, E_FAIL or E_ABORT and posts it in WM_FINISH.
    HRESULT Build(HWND progressWindow);

    bool NeedsResize(int width, int height) const;
    QRect GetFitRect(int width, int height) const;
    int GetIndexCount() const { return IndexCount; }

    bool ShowFilenames = false;
    bool Cancelled = false;  // set by the Cancel buttons; the build polls it
    bool Busy = false;       // while Build runs
    QString CurrentFile;     // the picture in work

private:
    HRESULT BuildSteps(HWND progressWindow);
    bool Poll();  // processes pending messages; false once cancelled
    void CopyStub();
    FlyerPictureSettings PictureSettings() const;
    void AppendImage(const QByteArray& bytes);
    void WriteIndex();
    void WriteTrailer();
    void WriteBytes(const QByteArray& bytes);
    void CommitOutput();
    void DiscardOutput();
    void SendByMail();
    QWidget* DialogWindow() const;
    void SetDialogCaption(const QString& caption);
    void TellWorkDone();

    FlyerHost* m_dialog;
    std::unique_ptr<files::SafeFileWriter> OutputHandle;  // the open flyer file; null when closed
    qint64 OutputSize = 0;                                // bytes written to it so far
    int32_t BackColor = 0;
    QString OutputFile;
    int32_t Quality = 0;
    int32_t HeightLimit = 0;
    int32_t WidthLimit = 0;
    std::array<int32_t, 2 * kMaxPictures> Index{};
    QStringList Files;
    int32_t IndexCount = 0;
    bool MailWhenDone = false;
};

}  // namespace kv::flyer
