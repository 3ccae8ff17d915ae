/*
 * Lays out a hex editor's data as pages of text cells and draws them on a canvas, one line per row
 * of offset, hex field and character field, with an optional ruler, header and footer. The
 * constructor calls CalculatePages, which runs PrintPage in measuring mode to learn how many rows
 * fit and divides the rows of the print range by that. A drawing call of PrintPage for page k
 * skips the rows of earlier pages, shrinks the font until a row fits the width, then hands each
 * line built by BuildRowText or BuildRulerText to DrawLine. Building a line first runs pending
 * events, so the editor is read afresh for each line, and a null FEditor ends printing with an
 * exception.
 */
#include "orix_hcanvas_printer.h"

#include "orix_hex_cell_renderer.h"
#include "orix_hex_editor.h"
#include "orix_hex_error.h"
#include "orix_hprint_cell_painter.h"
#include "sysutils.h"
#include "translations.h"

#include <QCoreApplication>
#include <QDate>
#include <QLocale>
#include <QTime>
#include <algorithm>
#include <cmath>

namespace {
// Used both to spot white text on a white page and, as an XOR mask, to invert all three colour
// channels of a highlighted cell.
constexpr TColor kWhite = 0xFFFFFF;

// Ceiling division for a positive divisor: 33 bytes at 16 per row give (33 + 15) / 16 = 3 rows.
int64_t DivRoundUp(int64_t value, int64_t divisor) {
    return (value + divisor - 1) / divisor;
}

QString LocalTime() {
    // The locale's long time format, without the time zone.
    QString format = QLocale::system().timeFormat(QLocale::LongFormat);
    // Every 't' goes, since Qt's time formats write the zone with it; trimming then drops the
    // space that stood before it.
    format.remove(QLatin1Char('t'));
    return QLocale::system().toString(QTime::currentTime(), format.trimmed());
}

// The encoding of the editor's characters, by its long or short name.
std::string_view EncodingName(const TCustomOrixHexEditor& editor, bool shortName) {
    if (editor.GetUnicodeChars()) {
        // Index 1 of the Unicode tables is taken for big endian, index 0 for little endian.
        const size_t order = editor.GetUnicodeBigEndian() ? 1 : 0;
        return shortName ? OrixHUnicodeDescShort[order] : OrixHUnicodeDesc[order];
    }
    // The translation kind's enum value indexes the description tables directly.
    const auto kind = static_cast<size_t>(editor.GetTranslation());
    return shortName ? OrixHTranslationDescShort[kind] : OrixHTranslationDesc[kind];
}

// Where the gaps of a row and of the ruler go.
struct TLineGeometry {
    // PerColumn and RulerUnit are at least 1, so the modulo tests that place gaps never divide by
    // zero; a ruler unit of -1 means the editor's bytes per unit.
    int32_t BytesPerRow, PerColumn, Block, RulerUnit;
    // Set only for blocks of more than one byte, so block / 2 in the Unicode branches is at least
    // 1 wherever it is used.
    bool SeparateBlocks;
    explicit TLineGeometry(const TCustomOrixHexEditor& editor)
        : BytesPerRow(editor.GetBytesPerRow()), PerColumn(std::max(1, editor.GetBytesPerColumn())),
          Block(editor.GetBytesPerBlock()),
          RulerUnit(std::max(1, editor.GetRulerBytesPerUnit() == -1
                                    ? editor.GetBytesPerUnit()
                                    : editor.GetRulerBytesPerUnit())),
          SeparateBlocks(Block > 1 && editor.GetSeparateBlocksInCharField()) {}
};

// The canvas font and its colour, put back on every way out of a page.
struct TSavedCanvas {
    // Canvas is declared first because the members below are initialised from it in declaration
    // order.
    TCanvas& Canvas;
    QFont Font = Canvas.Font;
    TColor FontColor = Canvas.FontColor;
    ~TSavedCanvas() {
        Canvas.Font = Font;
        Canvas.FontColor = FontColor;
    }
};
} // namespace

// Scales the font's size at the screen resolution to the printer's: 10 points at 96 dpi printed at
// 600 dpi give 10 * 600 / 96 = 62.5, which rounds to 62 under the default rounding mode. A
// resolution below 1 counts as 1, and the result is held between 1 and 10000.
int32_t OrixHPrintFontPoints(const QFont& font, int32_t printerDpi, int32_t screenDpi) {
    const int32_t screen = std::max(1, screenDpi);
    const int64_t points = OrixHFontPoints(font, screen);
    const double size = std::nearbyint(static_cast<double>(points * std::max(1, printerDpi)) /
                                       static_cast<double>(screen));
    return static_cast<int32_t>(std::clamp(size, 1.0, 10000.0));
}

// headers[0] is the header and headers[1] the footer. Pages are counted at once, so FRowsPerPage
// and FPageCount are set before any page is drawn; an exception from that counting leaves the
// constructor.
TOrixHCanvasPrinter::TOrixHCanvasPrinter(TCustomOrixHexEditor* editor, TCanvas* canvas,
                                         TOrixHPrintFlags flags, const TRect& rect,
                                         const TOrixHPrintHeaders& headers)
    : FRect(rect), FHeader(headers[0]), FFooter(headers[1]), FFlags(flags), FEditor(editor),
      FCanvas(canvas) {
    CalculatePages();
}

// Cells carry background colours only in colour printing with backgrounds on; otherwise offsets
// get a colon and the ruler an underline instead.
bool TOrixHCanvasPrinter::ColouredCells() const {
    return FFlags.Has(pfUseBackgroundColor) && !FFlags.Has(pfMonochrome);
}

void TOrixHCanvasPrinter::LetMessagesRun() {
    // Lets pending events other than user input run while lines are built; handlers that run here
    // may change the editor.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    // Printing stops by exception when there is no editor any more; when this happens while pages
    // are counted, CalculatePages restores its flags before passing it on.
    if (!FEditor) throw EOrixHexEditor("Printing failed");
}

// Replaces %d (short date), %t (time), %f (file name), %F (full document name), %p (page), %P
// (page count), %< (long encoding name) and %> (short one). Other codes, and a lone % at the end,
// are copied as they stand. Example: "Page %p of %P" on page 2 of 5 gives "Page 2 of 5". During
// CalculatePages FPageCount is still 0, and there only whether the text is empty matters.
std::string TOrixHCanvasPrinter::ExpandHeaderText(const std::string& text, int32_t page) const {
    std::string result;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%' || i + 1 == text.size()) {
            result += text[i];
            continue;
        }
        // Steps onto the code character, so the loop's increment then moves past it and it is not
        // copied again.
        const char code = text[++i];
        switch (code) {
        case 'd':
            result += QLocale::system()
                          .toString(QDate::currentDate(), QLocale::ShortFormat)
                          .toStdString();
            break;
        case 't':
            result += LocalTime().toStdString();
            break;
        case 'f':
            if (FEditor) result += ExtractFileName(FEditor->DocumentName());
            break;
        case 'F':
            if (FEditor) result += FEditor->DocumentName();
            break;
        case 'p':
            result += std::to_string(page);
            break;
        case 'P':
            result += std::to_string(FPageCount);
            break;
        case '<':
        case '>':
            if (FEditor) result += EncodingName(*FEditor, code == '>');
            break;
        default:
            result += '%';
            result += code;
            break;
        }
    }
    return result;
}

void TOrixHCanvasPrinter::DrawHeaderLine(int32_t left, int32_t top, int32_t right,
                                         const QString& text) {
    // The text is split at its first two bars: "A|B|C" puts A at the left, B in the middle and C
    // at the right edge, "A|B" leaves the right empty, and further bars stay in the right part.
    const qsizetype bar1 = text.indexOf(QLatin1Char('|'));
    const qsizetype bar2 = bar1 < 0 ? -1 : text.indexOf(QLatin1Char('|'), bar1 + 1);
    const QString leftText = bar1 < 0 ? text : text.left(bar1);
    const QString centreText =
        bar1 < 0 ? QString() : text.mid(bar1 + 1, bar2 < 0 ? -1 : bar2 - bar1 - 1);
    const QString rightText = bar2 < 0 ? QString() : text.mid(bar2 + 1);

    TCanvas& canvas = *FCanvas;
    // One line, as high as text with an ascender and a descender.
    const TRect line{left, top, right, top + canvas.DeviceTextHeight(QStringLiteral("Yy"))};
    // Transparent, so that texts running into each other both stay readable; the mode is
    // put back on every way out.
    struct TTransparent {
        TCanvas& Canvas;
        const bool Saved = Canvas.TransparentText;
        ~TTransparent() { Canvas.TransparentText = Saved; }
    } const transparent{canvas};
    canvas.TransparentText = true;
    // Right and centre texts are drawn first and the left text last, on top of them; the right
    // text starts at the right edge less its width.
    if (!rightText.isEmpty())
        canvas.TextRect(line, right - canvas.DeviceTextWidth(rightText), top, rightText);
    if (!centreText.isEmpty())
        canvas.TextRect(line, left + (right - left) / 2 - canvas.DeviceTextWidth(centreText) / 2,
                        top, centreText);
    if (!leftText.isEmpty()) canvas.TextRect(line, left, top, leftText);
}

// A gap takes the attribute of the cell before it, so a gap inside a selected or coloured run
// keeps its background and highlight; on an empty line it takes the default attribute.
void TOrixHCanvasPrinter::AddSeparatorCell(TTextWithAttr& line) {
    const TCellAttribute previous =
        line.Attributes.empty() ? TCellAttribute{} : line.Attributes.back();
    line.Add(QLatin1Char(' '), previous);
}

// Ruler gaps always use the offset colours and are never highlighted.
void TOrixHCanvasPrinter::AddRulerSeparatorCell(TTextWithAttr& line) const {
    TOrixHColors& colors = FEditor->Colors();
    line.Add(QLatin1Char(' '), {colors.OffsetBackground(), colors.Offset(), false});
}

void TOrixHCanvasPrinter::ByteToHexText(TTextWithAttr& line, uint8_t byte,
                                        const TCellAttribute& attribute) const {
    // The renderer gives the byte's first and second hex digit by index 0 and 1.
    const TOrixHCellRenderer cells(*FEditor);
    line.Add(cells.HexDigit(byte, 0), attribute);
    line.Add(cells.HexDigit(byte, 1), attribute);
}

// Builds one printed row for bytes start to last inclusive: the offset right-aligned to
// offsetWidth cells, the hex field, two blank cells and the character field. Blank cells stand for
// positions past last so every row has the same width. With 16 bytes per row, 4 per column and
// blocks of 8, one gap follows bytes 4 and 12 and two follow byte 8.
TTextWithAttr TOrixHCanvasPrinter::BuildRowText(int64_t start, int64_t last, int32_t offsetWidth) {
    LetMessagesRun();
    TCustomOrixHexEditor& editor = *FEditor;
    const TOrixHCellRenderer cells(editor);
    TOrixHColors& colors = editor.Colors();
    const TColor fontColor = TOrixHCellRenderer::FontColor;
    const TLineGeometry g(editor);
    const int32_t b = g.BytesPerRow, perColumn = g.PerColumn, block = g.Block;
    const int32_t rulerUnit = g.RulerUnit;
    const bool separateBlocks = g.SeparateBlocks;
    const bool caretInChar = editor.GetInCharField();
    // Read only after LetMessagesRun, so the pointer belongs to the data as it is now.
    const uint8_t* data = editor.DataStore().Memory();
    // Handlers that ran meanwhile may have shortened the data.
    last = std::min(last, int64_t{editor.GetDataSize()} - 1);
    TTextWithAttr line;

    // The offset is formatted from start taken as 32 bits.
    const QString offset =
        QString::fromStdString(editor.GetOffsetString(static_cast<uint32_t>(start)));
    if (!offset.isEmpty()) {
        const bool caretRow = cells.OnCaretRow(start);
        const bool coloured = FFlags.Has(pfUseBackgroundColor);
        // Uncoloured, the caret row is marked only by the highlight; coloured, it takes the
        // current-offset colours and is highlighted only in monochrome.
        TCellAttribute attribute{colors.Background(), fontColor, caretRow};
        if (coloured && caretRow)
            attribute = {colors.CurrentOffsetBackground(), colors.CurrentOffset(),
                         FFlags.Has(pfMonochrome)};
        else if (coloured)
            attribute = {colors.OffsetBackground(), colors.Offset(), false};
        // Left padding in the offset's attribute, so offsets of different lengths end in the same
        // column.
        for (qsizetype i = offset.size(); i < offsetWidth; ++i)
            line.Add(QLatin1Char(' '), attribute);
        for (QChar c : offset) line.Add(c, attribute);
        // This colon and the gap after it are counted among the ruler's leading blanks, which
        // keeps ruler and row columns aligned.
        if (!ColouredCells()) line.Add(QLatin1Char(':'), attribute);
        line.Add(QLatin1Char(' '), {colors.Background(), fontColor, caretRow && !coloured});
    }

    // Positions past the last print blank, neither changed nor selected.
    auto dataCell = [&](int64_t p, bool inChar, int32_t byteInRow) {
        const bool inRange = p <= last;
        // Out-of-range positions ask the renderer about position 0, and the inRange tests keep its
        // changed and selected answers out.
        const auto position = static_cast<int32_t>(inRange ? p : 0);
        const TOrixHCellColors c = cells.DataColors(inRange && cells.Changed(position, inChar),
                                                    inChar, inChar == caretInChar, byteInRow);
        return TCellAttribute{c.Back, c.Text, inRange && editor.IsSelected(position)};
    };

    // k counts bytes from 1, so k % n == 0 right after every n-th byte; no gap follows the last
    // byte of the row.
    for (int32_t k = 1; k <= b; ++k) {
        const int64_t p = start + k - 1;
        const TCellAttribute attribute = dataCell(p, false, k - 1);
        if (p > last) {
            line.Add(QLatin1Char(' '), attribute);
            line.Add(QLatin1Char(' '), attribute);
        } else {
            ByteToHexText(line, data[p], attribute);
        }
        if (k < b) {
            if (block > 1 && k % block == 0) AddSeparatorCell(line);
            if (k % perColumn == 0) AddSeparatorCell(line);
        }
    }
    // Two blanks between the hex and character fields, matched by the two ruler gaps at the same
    // place.
    line.Add(QLatin1Char(' '), {colors.Background(), fontColor, false});
    line.Add(QLatin1Char(' '), {colors.Background(), fontColor, false});

    // One character cell per byte; gaps follow each block when blocks are separated, and each
    // ruler unit unless a unit is one byte.
    if (!editor.GetUnicodeChars()) {
        for (int32_t k = 1; k <= b; ++k) {
            const int64_t p = start + k - 1;
            line.Add(p > last ? QChar(QLatin1Char(' ')) : cells.CharAt(static_cast<int32_t>(p)),
                     dataCell(p, true, k - 1));
            if (k < b) {
                if (separateBlocks && k % block == 0) AddSeparatorCell(line);
                if (rulerUnit != 1 && k % rulerUnit == 0) AddSeparatorCell(line);
            }
        }
    } else {
        // One character per two bytes, rounded up: 16 bytes give 8 characters, and 15 give 8 as
        // well.
        const int32_t chars = (b - 1) / 2 + 1;
        for (int32_t j = 0; j < chars; ++j) {
            const int64_t p = start + 2 * int64_t{j};
            line.Add(p > last ? QChar(QLatin1Char(' ')) : cells.CharAt(static_cast<int32_t>(p)),
                     dataCell(p, true, 2 * j));
            if (j + 1 < chars) {
                if (separateBlocks && (j + 1) % (block / 2) == 0) AddSeparatorCell(line);
                // The same test as in BuildRulerText, so character gaps in rows and ruler fall in
                // the same columns.
                if (rulerUnit != 2 && (2 * j) % rulerUnit == 0) AddSeparatorCell(line);
            }
        }
    }
    return line;
}

// Builds the ruler with the same cell layout as BuildRowText, so each ruler character stands above
// its column; a cell is highlighted when its column is the editor's current column.
TTextWithAttr TOrixHCanvasPrinter::BuildRulerText(int32_t offsetWidth) {
    LetMessagesRun();
    TCustomOrixHexEditor& editor = *FEditor;
    TOrixHColors& colors = editor.Colors();
    const TLineGeometry g(editor);
    const int32_t perColumn = g.PerColumn, block = g.Block;
    const int32_t rulerUnit = g.RulerUnit;
    const bool separateBlocks = g.SeparateBlocks;
    const int32_t caretCol = editor.Col();
    TTextWithAttr line;

    if (offsetWidth > 0) {
        // Covers the offset, the colon printed when cells are uncoloured, and the gap after it:
        // offset width 8 gives 10 blanks uncoloured and 9 coloured.
        const int32_t blanks = offsetWidth + (ColouredCells() ? 0 : 1) + 1;
        for (int32_t i = 0; i < blanks; ++i) AddRulerSeparatorCell(line);
    }
    auto rulerCell = [&](int32_t column) {
        const bool caret = column == caretCol;
        if (!FFlags.Has(pfUseBackgroundColor))
            return TCellAttribute{colors.Background(), TOrixHCellRenderer::FontColor, caret};
        if (caret)
            return TCellAttribute{colors.CurrentOffsetBackground(), colors.CurrentOffset(),
                                  FFlags.Has(pfMonochrome)};
        return TCellAttribute{colors.OffsetBackground(), colors.Offset(), false};
    };

    const std::string& hex = editor.HexRulerText();
    const auto hexCount = static_cast<int32_t>(hex.size());
    // Two hex ruler characters per byte, so gaps come after every 2 * block and 2 * perColumn
    // characters, matching the per-byte gaps of a row.
    for (int32_t k = 1; k <= hexCount; ++k) {
        line.Add(QChar::fromLatin1(hex[static_cast<size_t>(k - 1)]),
                 rulerCell(TCustomOrixHexEditor::kFirstHexCol + k - 1));
        if (k < hexCount) {
            if (block > 1 && k % (2 * block) == 0) AddRulerSeparatorCell(line);
            if (k % (2 * perColumn) == 0) AddRulerSeparatorCell(line);
        }
    }
    AddRulerSeparatorCell(line);
    AddRulerSeparatorCell(line);

    const std::string& chars = editor.CharRulerText();
    const auto charCount = static_cast<int32_t>(chars.size());
    const bool unicode = editor.GetUnicodeChars();
    // Character columns are numbered from the editor's first character column.
    for (int32_t k = 1; k <= charCount; ++k) {
        line.Add(QChar::fromLatin1(chars[static_cast<size_t>(k - 1)]),
                 rulerCell(editor.FirstCharCol() + k - 1));
        if (k < charCount) {
            if (!unicode) {
                if (separateBlocks && k % block == 0) AddRulerSeparatorCell(line);
                if (rulerUnit != 1 && k % rulerUnit == 0) AddRulerSeparatorCell(line);
            } else {
                if (separateBlocks && k % (block / 2) == 0) AddRulerSeparatorCell(line);
                if (rulerUnit != 2 && (2 * (k - 1)) % rulerUnit == 0) AddRulerSeparatorCell(line);
            }
        }
    }
    return line;
}

// Draws a built line cell by cell, each one "w" wide from the rectangle's left edge, setting
// colours and highlight per cell, and puts the canvas's font and colours back at the end. A ruler
// on an uncoloured page gets cells half a line taller and an underline beneath.
void TOrixHCanvasPrinter::DrawLine(const TTextWithAttr& line, int32_t y, int32_t lineHeight,
                                   bool ruler) {
    TCanvas& canvas = *FCanvas;
    const TColor fontColor = canvas.FontColor, brushColor = canvas.BrushColor;
    const QFont font = canvas.Font;
    const bool mono = FFlags.Has(pfMonochrome);
    // Highlighting is off when only the selection is printed.
    const bool highlight = FFlags.Has(pfSelectionBold) && !FFlags.Has(pfSelectionOnly);
    const bool underline = !ColouredCells();
    // Only data rows in Unicode shrink their characters to the cell width; ruler characters are
    // left as they are.
    const bool shrink = !ruler && FEditor->GetUnicodeChars();
    const int32_t cellWidth = canvas.DeviceTextWidth(QStringLiteral("w"));
    int32_t x = FRect.Left, underlineEnd = FRect.Left;
    TOrixHPrintCellPainter cells(canvas, FPageColor);
    for (qsizetype i = 0; i < line.Text.size(); ++i) {
        const TCellAttribute& cell = line.Attributes[static_cast<size_t>(i)];
        if (!mono) {
            canvas.FontColor = cell.TextColor;
            // With backgrounds the brush takes the cell's background; without them the page is
            // white, so white text is printed black.
            if (FFlags.Has(pfUseBackgroundColor))
                canvas.BrushColor = cell.BackColor;
            else if (ColorToRGB(canvas.FontColor) == kWhite)
                canvas.FontColor = clBlack;
        }
        if (highlight) {
            QFont style = font;
            if (ColouredCells()) {
                style.setBold(false);
                if (cell.Highlighted) {
                    // XOR with white inverts each channel: a channel of 0x20 becomes 0xDF, for
                    // text and background alike.
                    canvas.FontColor = ColorToRGB(canvas.FontColor) ^ kWhite;
                    canvas.BrushColor = ColorToRGB(canvas.BrushColor) ^ kWhite;
                }
            } else {
                // Without coloured cells the highlight is bold type instead.
                style.setBold(cell.Highlighted);
            }
            canvas.Font = style;
        }
        const TRect rect{x, y, x + cellWidth,
                         y + (ruler && underline ? 3 * lineHeight / 2 : lineHeight)};
        // The font in force for this cell, restored after it so whatever is set while drawing it
        // does not pass to the next cell.
        const QFont cellFont = canvas.Font;
        const QString text(line.Text[i]);
        if (shrink) TOrixHCellRenderer::ShrinkToWidth(canvas, text, cellWidth);
        // A row that does not fit even at 1 point is cut at the margin.
        cells.Cell(TRect{rect.Left, rect.Top, std::min(rect.Right, FRect.Right), rect.Bottom}, x, y,
                   text);
        canvas.Font = cellFont;
        // Ends the underline one pixel past the last cell that starts inside the margin, never
        // past the margin.
        if (rect.Left < FRect.Right) underlineEnd = std::min(rect.Right + 1, FRect.Right);
        x = rect.Right;
    }
    // Called after the last cell and before the underline is drawn over the cells.
    cells.Flush();
    // Each cell's underline reaches one pixel into the next, which covers it again: together
    // they are one line.
    if (ruler && underline && underlineEnd > FRect.Left) {
        // One pixel below the line height, inside the ruler cells' extra half line.
        canvas.MoveTo(FRect.Left, y + lineHeight + 1);
        canvas.LineTo(underlineEnd, y + lineHeight + 1);
    }
    canvas.FontColor = fontColor;
    canvas.BrushColor = brushColor;
    canvas.Font = font;
}

// Gives the inclusive byte range to print: the selection in either direction when only a non-empty
// selection is printed, else the shown part when only the view is printed, else all data. Empty
// data gives last = -1, below first.
void TOrixHCanvasPrinter::PrintRange(int64_t& first, int64_t& last) const {
    TCustomOrixHexEditor& editor = *FEditor;
    if (FFlags.Has(pfSelectionOnly) && editor.GetSelCount() > 0) {
        const int64_t a = editor.GetSelStart(), b = editor.GetSelEnd();
        first = std::min(a, b);
        last = std::max(a, b);
    } else if (FFlags.Has(pfCurrentViewOnly)) {
        first = editor.DisplayStart();
        last = editor.DisplayEnd();
    } else {
        first = 0;
        last = int64_t{editor.GetDataSize()} - 1;
    }
}

// Lays out one page and, unless measureOnly, draws it; returns the rows it holds, 0 when the
// rectangle is narrower than one cell, or -1 when there is nothing to print. Measuring starts at
// the first byte of the range and is not limited by FRowsPerPage.
int32_t TOrixHCanvasPrinter::PrintPage(bool measureOnly, int32_t page) {
    // Expanded first, as their emptiness decides below whether room is reserved for them.
    FHeaderText = ExpandHeaderText(FHeader, page);
    FFooterText = ExpandHeaderText(FFooter, page);
    if (!FEditor || !FCanvas || FEditor->GetDataSize() == 0) return -1;
    TCustomOrixHexEditor& editor = *FEditor;
    const bool drawing = !measureOnly;
    // The offset of the data size is the widest one, so every row pads its offset to the same
    // width.
    const auto offsetWidth = static_cast<int32_t>(
        editor.GetOffsetString(static_cast<uint32_t>(editor.GetDataSize())).size());
    // Drawing needs a page number from 1 and a page size measured beforehand.
    if (drawing && (FRowsPerPage < 1 || page < 1)) return -1;
    int64_t first = 0, last = -1;
    PrintRange(first, last);
    const int64_t b = editor.GetBytesPerRow();
    // Skips the rows of earlier pages: 50 rows per page of 16 bytes put page 3 at first + 1600.
    if (drawing) first += int64_t{FRowsPerPage} * b * (page - 1);
    if (first > last || first < 0) return -1;

    int32_t rows = 0;
    TCanvas& canvas = *FCanvas;
    const TSavedCanvas saved{canvas};
    const bool plainPage = FFlags.Has(pfMonochrome) || !FFlags.Has(pfUseBackgroundColor);
    // Monochrome or without backgrounds the page is white; otherwise it takes the editor's
    // background colour.
    canvas.BrushColor = plainPage ? clWhite : editor.Colors().Background();
    // Kept for the cell painter, which gets it in DrawLine.
    FPageColor = canvas.BrushColor;
    canvas.TransparentText = false; // a solid brush: cells are filled
    canvas.FontColor = FFlags.Has(pfMonochrome) ? clBlack : TOrixHCellRenderer::FontColor;
    if (drawing) canvas.FillRect(FRect);

    // Built even when measuring, because its width decides the font size.
    TTextWithAttr row = BuildRowText(first, last, offsetWidth);
    // Every cell is one "w" wide, so that is what the row takes.
    auto rowWidth = [&] {
        return int64_t{canvas.DeviceTextWidth(QStringLiteral("w"))} * row.Text.size();
    };
    // Too wide: the font is set to its size at the canvas's resolution and then shrinks one point
    // at a time until the row fits or reaches 1 point.
    if (rowWidth() > FRect.Width()) {
        QFont font = canvas.Font;
        int32_t points = OrixHFontPoints(font, canvas.DevicePixelsPerInchY());
        font.setPointSize(points);
        canvas.Font = font;
        while (rowWidth() > FRect.Width() && points > 1) {
            font.setPointSize(--points);
            canvas.Font = font;
        }
    }
    // A rectangle narrower than one cell, even at 1 point, holds no row: a page of it would be
    // blank, so none is counted or drawn.
    if (canvas.DeviceTextWidth(QStringLiteral("w")) > FRect.Width()) return 0;
    // At least one pixel, so y always moves down in the row loop.
    const int32_t lineHeight = std::max(1, canvas.DeviceTextHeight(row.Text));

    int64_t y = FRect.Top;
    int64_t lowerLimit = FRect.Bottom;
    // The header takes two lines: its text with a rule under it, and a blank.
    if (!FHeaderText.empty()) {
        if (drawing) {
            DrawHeaderLine(FRect.Left, static_cast<int32_t>(y), FRect.Right,
                           QString::fromStdString(FHeaderText));
            canvas.MoveTo(FRect.Left, static_cast<int32_t>(y + lineHeight));
            canvas.LineTo(FRect.Right, static_cast<int32_t>(y + lineHeight));
        }
        y += 2 * int64_t{lineHeight};
    }
    // The footer reserves one line at the bottom.
    if (!FFooterText.empty()) lowerLimit -= lineHeight;
    if (FFlags.Has(pfIncludeRuler) && editor.GetShowRuler()) {
        if (drawing) {
            DrawLine(BuildRulerText(offsetWidth), static_cast<int32_t>(y), lineHeight, true);
            // Handlers may have run while the ruler was built.
            row = BuildRowText(first, last, offsetWidth);
        }
        // On a plain page the ruler takes half a line more for its underline, the same extra
        // height DrawLine gives its cells.
        y += plainPage ? 3 * int64_t{lineHeight} / 2 : lineHeight;
    }
    int64_t rowStart = first;
    // Page k + 1 starts where page k ends only while no page holds more than was counted.
    while (y + lineHeight <= lowerLimit && (!drawing || rows < FRowsPerPage)) {
        if (drawing) DrawLine(row, static_cast<int32_t>(y), lineHeight, false);
        ++rows;
        rowStart += b;
        // Stops after the row holding the range's last byte.
        if (rowStart > last) break;
        // The next row is built only when drawing; measuring counts rows and needs no text.
        if (drawing) row = BuildRowText(rowStart, last, offsetWidth);
        y += lineHeight;
    }
    if (drawing && !FFooterText.empty()) {
        // The footer sits on the last line, with a rule along its top.
        const int32_t footerTop = FRect.Bottom - lineHeight;
        DrawHeaderLine(FRect.Left, footerTop, FRect.Right, QString::fromStdString(FFooterText));
        canvas.MoveTo(FRect.Left, footerTop);
        canvas.LineTo(FRect.Right, footerTop);
    }
    return rows;
}

// Measures rows per page with page 1 in measuring mode and derives the page count from the print
// range; they stay -1 and 0 when nothing can be printed. FFlags is changed only for the measuring
// and is restored on both the normal and the exception path.
void TOrixHCanvasPrinter::CalculatePages() {
    FRowsPerPage = -1;
    FPageCount = 0;
    const TOrixHPrintFlags flags = FFlags;
    // A page is measured over data it can fill: the whole data when the selection is printed,
    // so that a shown part shorter than a page does not shorten the pages of the selection.
    if (FFlags.Has(pfSelectionOnly) && FEditor && FEditor->GetSelCount() > 0)
        FFlags.Exclude(pfCurrentViewOnly);
    // Without pfSelectionOnly, the measuring pass lays out the shown part or the whole data rather
    // than the selection.
    FFlags.Exclude(pfSelectionOnly);
    try {
        FRowsPerPage = PrintPage(true, 1);
    } catch (...) {
        FFlags = flags;
        throw;
    }
    FFlags = flags;
    // No rows fit, or the editor is gone: FPageCount stays 0.
    if (FRowsPerPage < 1 || !FEditor) return;
    int64_t first = 0, last = -1;
    PrintRange(first, last);
    if (last < first) return;
    // Example: 1000 bytes at 16 per row are 63 rows, which at 50 rows per page make 2 pages; the
    // count is capped at INT32_MAX.
    const int64_t rows = DivRoundUp(last - first + 1, FEditor->GetBytesPerRow());
    FPageCount = static_cast<int32_t>(std::min<int64_t>(DivRoundUp(rows, FRowsPerPage), INT32_MAX));
}
