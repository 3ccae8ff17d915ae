#include "qt_translation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

QtTranslation::QtTranslation() = default;

QtTranslation::~QtTranslation() = default;

void QtTranslation::Apply(int32_t language) {
    // The translator's destructor takes it out of the application.
    translator_.reset();
    const char* locale = language == 0 ? "zh_CN" : language == 1 ? "zh_TW" : nullptr;
    if (!locale) return;
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(QString("qtbase_") + locale,
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return;
    QCoreApplication::installTranslator(translator.get());
    translator_ = std::move(translator);
}
