#pragma once
// What the export dialog hands every PHOTO.XML writer besides the album and the settings: its options and the
// sink of the status-bar text.
#include <QElapsedTimer>
#include <QString>

#include <functional>

// The export dialog's choices the writers read.
struct DeliveryWriterOptions {
    bool indent = false;            // "管理ファイルを改行で整形": one element per line, indented
    bool emptySoftwareTags = false; // "ｿﾌﾄﾒｰｶTAG 空欄にする": one empty software-maker element
    bool allPhotosOfScope = false;  // all photos of the scope, also those not marked for delivery
    bool useStyleSheet = false;     // the style sheet is written with PHOTO.XML (UseStyleSheet)
};

// Receives the main window's status-bar text; "" clears it.
using DeliveryStatusCallback = std::function<void(const QString& text)>;

// Passes status texts on to a callback: the progress of every photo at most ten times a second, the first text
// and the clearing always.
class DeliveryStatusSink {
public:
    explicit DeliveryStatusSink(DeliveryStatusCallback callback) : m_callback(std::move(callback)) {}

    // A text that is always shown.
    void show(const QString& text);
    // A progress text, dropped when the last one was shown less than 100 ms ago.
    void progress(const QString& text);
    void clear() { show(QString()); }

private:
    DeliveryStatusCallback m_callback;
    QElapsedTimer m_sinceShown;
};
