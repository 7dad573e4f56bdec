// The module's texts as every package's language files hold them, by
// message number (core/messages.h), in UTF-8: the one place the tests take
// them from. The 1.70 package holds the same in the console's code page.
#pragma once

#include <gtest/gtest.h>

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
    "Dentaro does not know this version of the host: BackSpace keeps its usual meaning, and "
    "the setting cannot be changed.",
    "You have no permission to write there.",
    "The disk is read-only.",
    "The disk is full.",
    "The file is larger than 64 KiB.",
    "A folder stands at that path.",
    "A part of that path is not a folder.",
    "That is not a regular file (a device, a pipe or a socket).",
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
    "Dentaro не знает эту версию программы: BackSpace работает как обычно, а настройку "
    "изменить нельзя.",
    "У вас нет прав на запись туда.",
    "Диск доступен только для чтения.",
    "Диск заполнен.",
    "Файл больше 64 КиБ.",
    "По этому пути находится папка.",
    "Часть этого пути не является папкой.",
    "Это не обычный файл (устройство, канал или сокет).",
};

// Both languages, as the language files name them, and each package's file.
struct Language {
  const char* name;
  const std::vector<std::string>* messages;
  const char* file;
};
inline const Language kLanguages[] = {{"English", &kEnglish, "DentaroEng.lng"},
                                      {"Russian", &kRussian, "DentaroRus.lng"}};

// The texts a module shows: its menu entry, then its dialog's title, check
// box and buttons, as UTF-8.
inline std::vector<std::string> ShownTexts(const std::vector<std::string>& messages) {
  return {messages[0], messages[0], messages[1], messages[2], messages[3]};
}

// For each language: `show(file)` has the host serve that language file and
// returns what the module then shows (ShownTexts' order), which is compared
// with the language's texts.
template <class Show>
void ExpectEachLanguageShown(Show show) {
  for (const Language& language : kLanguages) {
    SCOPED_TRACE(language.file);
    EXPECT_EQ(show(language.file), ShownTexts(*language.messages));
  }
}

}  // namespace language_texts
