#pragma once
// TPrinter: the class library's printer object over a QPrinter. A document runs from
// BeginDoc to EndDoc; the canvas draws only while it runs. Sizes are the printable area in
// device pixels. Failures to start a document or a page, and a job that the print system
// does not take, raise EPrinter: nothing is reported as printed that was not.
//
// A host chooses a print queue with SetPrinterName, and sets the output file, resolution and
// paper on Device(). Output in the device's native format with no output file goes to that
// queue; output to a file does not involve the print system.
#include "canvas.h"
#include "exceptions.h"

#include <QPainter>
#include <QPrinter>
#include <memory>
#include <string>

class EPrinter : public Exception {
public:
    using Exception::Exception;
};

class TPrinter {
public:
    TPrinter();
    ~TPrinter();
    TPrinter(const TPrinter&) = delete;
    TPrinter& operator=(const TPrinter&) = delete;

    // The device itself, for the host's output file, resolution and paper.
    QPrinter& Device() { return printer_; }

    // Prints to the queue of that name from now on. A name that no queue has raises EPrinter
    // and leaves the choice as it was: the device alone would quietly take the default queue.
    void SetPrinterName(const std::string& name);

    // Raises EPrinter when the chosen queue does not exist or does not accept jobs.
    void BeginDoc();
    void NewPage();
    // Raises EPrinter when the print system refuses the job.
    void EndDoc();
    bool Printing() const { return painter_.isActive(); }
    // Draws on the page being printed; raises EPrinter when no document runs.
    TCanvas& Canvas();

    int32_t PageWidth() const { return printer_.width(); }
    int32_t PageHeight() const { return printer_.height(); }
    int32_t PixelsPerInchX() const { return printer_.logicalDpiX(); }
    int32_t PixelsPerInchY() const { return printer_.logicalDpiY(); }

private:
    bool PrintsToQueue() const;

    QPrinter printer_;
    QPainter painter_;
    TCanvas canvas_;
};

// The program's printer object.
TPrinter& Printer();
