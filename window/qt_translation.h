#pragma once
// Qt's own texts (file dialogs, standard buttons) in the program's language: the translation
// of Qt's base module for simplified or traditional Chinese, none for English.
#include <cstdint>
#include <memory>

class QTranslator;

class QtTranslation {
public:
    QtTranslation();
    ~QtTranslation();
    QtTranslation(const QtTranslation&) = delete;
    QtTranslation& operator=(const QtTranslation&) = delete;

    // Replaces the translation installed before with the one of language (0 simplified
    // Chinese, 1 traditional Chinese, 2 English). Where the translation is not installed on
    // this machine, Qt's texts stay English.
    void Apply(int32_t language);

private:
    std::unique_ptr<QTranslator> translator_;
};
