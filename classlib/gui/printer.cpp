#include "printer.h"

#include <cups/cups.h>

namespace {
enum class TQueueState { Accepting, Refusing, Unknown, Unreachable };

// Asks the print system whether the queue exists and accepts jobs.
TQueueState QueryQueue(const std::string& name) {
    char uri[HTTP_MAX_URI];
    if (httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost",
                         ippPort(), "/printers/%s", name.c_str()) < HTTP_URI_STATUS_OK)
        return TQueueState::Unknown;
    ipp_t* request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr,
                 "printer-is-accepting-jobs");
    ipp_t* response = cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/");
    const ipp_status_t status = cupsLastError();
    TQueueState state = TQueueState::Unreachable;
    if (status == IPP_STATUS_ERROR_NOT_FOUND) {
        state = TQueueState::Unknown;
    } else if (response && status <= IPP_STATUS_OK_EVENTS_COMPLETE) {
        ipp_attribute_t* accepting =
            ippFindAttribute(response, "printer-is-accepting-jobs", IPP_TAG_BOOLEAN);
        state = accepting && !ippGetBoolean(accepting, 0) ? TQueueState::Refusing
                                                          : TQueueState::Accepting;
    }
    ippDelete(response);
    return state;
}

void CheckQueue(const std::string& name, bool mayRefuse) {
    const std::string printer = "Printer \"" + name + "\"";
    switch (QueryQueue(name)) {
    case TQueueState::Accepting:
        return;
    case TQueueState::Refusing:
        if (mayRefuse) return;
        throw EPrinter(printer + " is not accepting jobs");
    case TQueueState::Unknown:
        throw EPrinter(printer + " does not exist");
    case TQueueState::Unreachable:
        throw EPrinter("Cannot ask the print system about printer \"" + name +
                       "\": " + cupsLastErrorString());
    }
}
} // namespace

TPrinter::TPrinter() : printer_(QPrinter::HighResolution) {}

TPrinter::~TPrinter() {
    if (painter_.isActive()) painter_.end();
}

bool TPrinter::PrintsToQueue() const {
    return printer_.outputFormat() == QPrinter::NativeFormat &&
           printer_.outputFileName().isEmpty() && !printer_.printerName().isEmpty();
}

void TPrinter::SetPrinterName(const std::string& name) {
    if (Printing()) throw EPrinter("Printing in progress");
    CheckQueue(name, true);
    const QString wanted = QString::fromStdString(name);
    const QString previous = printer_.printerName(), file = printer_.outputFileName();
    const QPrinter::OutputFormat format = printer_.outputFormat();
    printer_.setPrinterName(wanted);
    if (printer_.printerName() == wanted) return;
    // Qt does not list the queue the print system has: put the earlier choice back.
    if (!previous.isEmpty()) printer_.setPrinterName(previous);
    printer_.setOutputFormat(format);
    printer_.setOutputFileName(file);
    throw EPrinter("Printer \"" + name + "\" cannot be selected");
}

void TPrinter::BeginDoc() {
    if (Printing()) throw EPrinter("Printing in progress");
    if (PrintsToQueue()) CheckQueue(printer_.printerName().toStdString(), false);
    if (!painter_.begin(&printer_)) {
        const QString file = printer_.outputFileName();
        throw EPrinter(file.isEmpty() ? std::string("Printer selected is not valid")
                                      : "Cannot print to " + file.toStdString());
    }
    canvas_ = TCanvas(&painter_);
}

void TPrinter::NewPage() {
    if (!Printing()) throw EPrinter("Printer is not currently printing");
    if (!printer_.newPage()) throw EPrinter("Cannot start a new page");
}

void TPrinter::EndDoc() {
    if (!Printing()) throw EPrinter("Printer is not currently printing");
    canvas_.SetPainter(nullptr);
    const bool toQueue = PrintsToQueue();
    const std::string name = printer_.printerName().toStdString();
    // The device hands the job to the print system inside end() and drops the answer. libcups
    // keeps it as the thread's last error, which the submission sets whether it succeeds or
    // not, so an earlier request's failure is not taken for this job's.
    if (!painter_.end()) throw EPrinter("Printing failed");
    if (toQueue && cupsLastError() > IPP_STATUS_OK_EVENTS_COMPLETE)
        throw EPrinter("Printer \"" + name + "\" did not take the job: " + cupsLastErrorString());
}

TCanvas& TPrinter::Canvas() {
    if (!Printing()) throw EPrinter("Printer is not currently printing");
    return canvas_;
}

TPrinter& Printer() {
    static TPrinter printer;
    return printer;
}
