#pragma once
// Shared set-up of the printing tests: an editor with chosen data and a canvas on an image
// with a font drawn without antialiasing, so that pixels are exactly the colours drawn; whole
// documents printed as a host prints them, read back with poppler's tools.
#include "hex_test_env.h"
#include "orix_hcanvas_printer.h"
#include "printer.h"

#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>

struct ImageCanvas {
    QImage image;
    QPainter painter;
    TCanvas canvas;
    // dpi 0: the image's own resolution.
    explicit ImageCanvas(int width = 1200, int height = 900, int dpi = 0)
        : image(width, height, QImage::Format_RGB32) {
        TestApp();
        if (dpi > 0) {
            image.setDotsPerMeterX(qRound(dpi / 0.0254));
            image.setDotsPerMeterY(qRound(dpi / 0.0254));
        }
        image.fill(Qt::white);
        painter.begin(&image);
        canvas.SetPainter(&painter);
        QFont font("Courier New");
        font.setStyleHint(QFont::TypeWriter);
        font.setPointSize(10);
        font.setStyleStrategy(QFont::NoAntialias);
        canvas.Font = font;
    }
    int LineHeight() { return canvas.DeviceTextHeight("0"); }
    int CellWidth() { return canvas.DeviceTextWidth("w"); }
    QImage Finish() {
        painter.end();
        return image;
    }
};

inline std::vector<uint8_t> Bytes(const char* text, size_t size) {
    return std::vector<uint8_t>(text, text + size);
}

inline QString RunTool(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    EXPECT_TRUE(process.waitForFinished(60000)) << program.toStdString();
    EXPECT_EQ(process.exitCode(), 0) << program.toStdString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

inline int PdfPages(const QString& file) {
    const QRegularExpression pages("^Pages:\\s+(\\d+)$", QRegularExpression::MultilineOption);
    const auto match = pages.match(RunTool("pdfinfo", {file}));
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

// Prints pages 1 to PrintNumPages as one document, as a host does; beforeEnd runs after the
// last page.
inline int PrintDocument(TOrixHexEditorEx& editor, const std::function<void()>& beforeEnd = {}) {
    TPrinter& printer = Printer();
    printer.BeginDoc();
    const int pages = editor.PrintNumPages();
    for (int k = 1; k <= pages; ++k) {
        if (k > 1) printer.NewPage();
        editor.Print(k);
    }
    if (beforeEnd) beforeEnd();
    printer.EndDoc();
    return pages;
}
