// The module's texts as every package's language files hold them, by
// message number (core/messages.h), in UTF-8: the one place the tests take
// them from. The 1.70 package holds the same in the console's code page.
#pragma once

#include <string>
#include <vector>

namespace language_texts {

inline const std::vector<std::string> kEnglish = {
    "Dentaro outdent",
    "&Fill blank lines with indentation",
    "OK",
    "Cancel",
    "The setting could not be stored:",
    "its store could not be opened.",
    "writing it to its store failed.",
    "The new value holds until you exit.",
};

inline const std::vector<std::string> kRussian = {
    "Отступы Dentaro",
    "&Заполнять пустые строки отступом",
    "Принять",
    "Отмена",
    "Настройку не удалось сохранить:",
    "не удалось открыть её хранилище.",
    "не удалось записать её в хранилище.",
    "Новое значение действует до выхода.",
};

// Both languages, as the language files name them.
struct Language {
  const char* name;
  const std::vector<std::string>* messages;
};
inline const Language kLanguages[] = {{"English", &kEnglish}, {"Russian", &kRussian}};

}  // namespace language_texts
