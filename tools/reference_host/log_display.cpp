/*
 * Detaches the queued entries from the shared list under its lock, then converts each text from
 * code page 936 to UTF-8, prints it and frees it.
 */
#include "log_display.h"

#include <cstdlib>
#include <string>

#include "os/lock.h"
#include "os/text.h"

namespace veldar::host_tool {

int ShowLogged(TDisplayList* list, std::FILE* out, bool colours) {
    if (!list) return 0;
    TLogContent** entries = nullptr;
    std::int32_t count = 0;
    {
        // take the whole batch and print outside the lock, so logging threads never wait on the terminal
        os::LockGuard guard(list->Lock);
        entries = list->Entries;
        count = list->Count;
        // The list gives up its array here: pointer, count and capacity are cleared together, so
        // nothing in it refers to the memory freed below.
        list->Entries = nullptr;
        list->Count = 0;
        list->Capacity = 0;
    }
    for (std::int32_t i = 0; i < count; ++i) {
        TLogContent* entry = entries[i];
        const std::string text = os::Cp936ToUtf8(entry->Text ? entry->Text : "");
        const char* colour = !colours                             ? ""
                             : entry->Color == VELDAR_COLOR_ERROR ? "\033[31m"
                             : entry->Color == VELDAR_COLOR_INFO  ? "\033[32m"
                                                                  : "";
        // *colour is zero for the empty string, so a line printed without a colour gets no reset
        // sequence either.
        std::fprintf(out, "%s%s%s\n", colour, text.c_str(), *colour ? "\033[0m" : "");
        std::free(entry->Text);
        std::free(entry);
    }
    std::free(entries);
    std::fflush(out);
    return count;
}

}  // namespace veldar::host_tool
