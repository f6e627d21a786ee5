// What the dialog tests share: a host's records with a log file of their own,
// a QORN.ini in a private folder, and every message box answered and recorded.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "config/untQORNConfig.h"
#include "host_record_builder.h"
#include "host_settings.h"
#include "os/text.h"
#include "support/temp_dir.h"
#include "ui/control_table.h"
#include "vcl/message_box.h"

namespace veldar::test {

// A UTF-8 text as the module holds it.
inline std::string G(const char* utf8) {
    return os::Utf8ToCp936(utf8);
}

// The controls Tab visits, in the table's order: every enabled control that
// takes the focus, and of a frame's radio buttons the ticked one (the first
// when none is ticked).
template <class Ticked, class Enabled>
std::vector<const ui::Control*> TabStops(const std::vector<ui::Control>& controls, Ticked ticked,
                                         Enabled enabled) {
    using K = ui::ControlKind;
    std::vector<const ui::Control*> stops;
    for (std::size_t i = 0; i < controls.size(); ++i) {
        const ui::Control& c = controls[i];
        if (!c.id || c.kind == K::Label || c.kind == K::Group || c.kind == K::MenuItem || !enabled(c))
            continue;
        if (c.kind == K::Radio && !ticked(c)) {
            const bool first = i == 0 || controls[i - 1].kind != K::Radio || controls[i - 1].group != c.group;
            bool frameTicked = false;
            for (const ui::Control& other : controls)
                frameTicked =
                    frameTicked || (other.kind == K::Radio && other.group == c.group && ticked(other));
            if (!first || frameTicked) continue;
        }
        stops.push_back(&c);
    }
    return stops;
}

class DialogTest : public ::testing::Test {
  protected:
    void SetUp() override {
        settings_ = host_tool::DefaultSettings();
        settings_.logDirectory = dir_.File("log");
        vcl::SetMessageBoxHook([this](const vcl::BoxRequest& r) {
            boxes_.push_back(r);
            return r.buttons == vcl::BoxButtons::YesNo ? answer_ : vcl::BoxResult::Ok;
        });
    }
    void TearDown() override { vcl::SetMessageBoxHook({}); }

    // Writes QORN.ini and loads it; the host records are made on first use.
    TVELDARConfig& Config(const std::string& ini = {}) {
        testing::WriteFile(IniPath(), ini);
        config_ = std::make_unique<TVELDARConfig>(IniPath());
        return *config_;
    }
    std::string IniPath() const { return dir_.File("QORN.ini"); }
    THostContext* Context() {
        if (!records_) records_ = std::make_unique<host_tool::HostRecords>(settings_);
        return records_->Context();
    }
    std::string LogFile() const { return testing::ReadLogFolder(dir_.File("log")); }

    // The boxes shown so far, as "caption|text" in UTF-8, and forgets them.
    std::vector<std::string> TakeBoxes() {
        std::vector<std::string> out;
        for (const vcl::BoxRequest& b : boxes_)
            out.push_back(os::Cp936ToUtf8(b.caption) + "|" + os::Cp936ToUtf8(b.text));
        boxes_.clear();
        return out;
    }

    testing::TempDir dir_;
    host_tool::HostSettings settings_;
    std::unique_ptr<host_tool::HostRecords> records_;
    std::unique_ptr<TVELDARConfig> config_;
    std::vector<vcl::BoxRequest> boxes_;
    vcl::BoxResult answer_ = vcl::BoxResult::Yes;
};

}  // namespace veldar::test
