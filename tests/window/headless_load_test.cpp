// The settings load and load step without the window give, bit for bit, the state that the
// window has after its construction and its load step.

#include <QTemporaryDir>

#include <bit>
#include <optional>

#include "model/parameter_fields.h"
#include "ui/headless/headless_settings_load.h"
#include "window_test_support.h"

using dc::window::process_state;

using dc::headless::load_base_state;

using dc::model::FieldInfo;
using dc::model::persisted_fields;
using dc::model::ProcessState;

namespace {

struct Bits {
    std::string name;
    uint64_t bits;
};

bool operator==(const Bits& a, const Bits& b) { return a.name == b.name && a.bits == b.bits; }
void PrintTo(const Bits& b, std::ostream* os) { *os << b.name << "=0x" << std::hex << b.bits; }

// Everything the load and the load step write, as bits, so that -0 differs from 0 and a
// NaN from every number.
std::vector<Bits> loaded_state(const ProcessState& s)
{
    std::vector<Bits> bits;
    for (const FieldInfo& info : persisted_fields()) {
        const std::string name = info.name;
        if (info.value != nullptr) {
            bits.push_back({name, std::bit_cast<uint64_t>(s.*info.value)});
            bits.push_back({name + " snapshot", std::bit_cast<uint64_t>(s.*info.snapshot)});
        } else {
            bits.push_back({name, s.*info.code});
            bits.push_back({name + " snapshot", s.*info.code_snapshot});
        }
    }
    bits.push_back({"Power_Q_Max", std::bit_cast<uint64_t>(s.Power_Q_Max)});
    bits.push_back({"Mark", s.Mark});
    bits.push_back({"Run_Calc", s.Run_Calc});
    bits.push_back({"Redraw_Sign", s.Redraw_Sign});
    bits.push_back({"i_mouse", static_cast<uint32_t>(s.i_mouse)});
    return bits;
}

const std::vector<std::string> Stored_For_Headless_Load{"1",    "3.6",  "2",     "80",    "2",   "1.5",
                                                        "-2.5", "3",    "20",    "100",   "10",  "0.5",
                                                        "100",  "1.25", "-4095", "0.125", "3.59"};

QByteArray stored_with(std::initializer_list<std::pair<int, const char*>> replaced)
{
    std::vector<std::string> values = Stored_For_Headless_Load;
    for (const auto& [line, text] : replaced) {
        values.at(static_cast<size_t>(line - 1)) = text;
    }
    return settings_text(values);
}

struct HeadlessCase {
    const char* name;
    std::optional<QByteArray> file;  // none: no "sys.ini"
    bool german = false;             // the window under a locale with a decimal comma
};

class HeadlessLoad : public WindowTest {};

TEST_F(HeadlessLoad, GivesTheStateOfTheWindowAfterItsLoadStep)
{
    const HeadlessCase cases[] = {
        {"no file", std::nullopt},
        {"empty file", QByteArray()},
        {"stored values", settings_text(Stored_For_Headless_Load)},
        {"gap correction: D_Ext 3.6 and D_Int 5", stored_with({{3, "5"}})},
        {"gap correction beyond the box: D_Ext 3.6 and D_Int 150", stored_with({{3, "150"}})},
        // The corrected 4.577 shows as 4.58; taking that back as a new value would give 4.58.
        {"gap correction between the box's steps: D_Int 4.567", stored_with({{3, "4.567"}})},
        {"D_Ext 150", stored_with({{2, "150"}})},
        {"Density 500", stored_with({{14, "500"}})},
        {"D_Ext 1 and D_Int 1", stored_with({{2, "1"}, {3, "1"}})},
        {"damaged 13th value", stored_with({{13, "x100"}})},
        {"decimal comma in line 2", stored_with({{2, "3,6"}})},
        {"Q mode, Chinese, controller on, every curve", stored_with({{1, "463"}})},
        {"more digits than the boxes show", stored_with({{2, "3.605"},
                                                         {4, "80.123456789012345"},
                                                         {6, "-0.04"},
                                                         {9, "4999"},
                                                         {13, "0"},
                                                         {14, "-0.001"}})},
        {"more digits than the boxes show, decimal comma",
         stored_with({{2, "3.605"}, {4, "80.123456789012345"}, {6, "-0.04"}, {13, "0.005"}}), true},
    };
    for (const HeadlessCase& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir headless_dir;
        ASSERT_TRUE(headless_dir.isValid());
        const QString headless_path = headless_dir.filePath(QStringLiteral("sys.ini"));
        QFile::remove(settingsPath());
        if (c.file) {
            writeSettings(*c.file);
            write_bytes(headless_path, *c.file);
        }

        reset_process_state();
        if (c.german) {
            QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        }
        makeForm().MyForm_Load();
        const std::vector<Bits> window = loaded_state(process_state());
        closeForm();
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));

        auto headless = std::make_unique<ProcessState>();
        load_base_state(*headless, headless_path);
        EXPECT_EQ(loaded_state(*headless), window);
        // The window creates a missing file; the load without it leaves the folder alone.
        if (c.file) {
            EXPECT_EQ(read_bytes(headless_path), *c.file);
        } else {
            EXPECT_FALSE(QFile::exists(headless_path));
        }
    }
}

// The gap correction as the window does it, written out: D_Ext rises to 5.01 against the
// D_Int read, the clamp keeps D_Int at 5, and its box's handler leaves it there.
TEST_F(HeadlessLoad, CorrectsTheOuterDiameterAgainstTheInnerOneAsRead)
{
    writeSettings(stored_with({{3, "5"}}));
    auto state = std::make_unique<ProcessState>();
    load_base_state(*state, settingsPath());
    EXPECT_EQ(state->D_Ext, 5 + 0.01);
    EXPECT_EQ(state->D_Int, 5.01 - 0.01);
    EXPECT_EQ(state->D_Ext_Tmp, 3.6);
    EXPECT_EQ(state->Mark, 2048u);
    EXPECT_EQ(state->Run_Calc, 3u);
    EXPECT_FALSE(state->Redraw_Sign);
}

}  // namespace
