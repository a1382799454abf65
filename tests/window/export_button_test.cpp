// The export button: the block goes to the file of the day with the clock read once,
// the modal message box without a title, and the button's disable and enable rules.

#include <QCheckBox>
#include <QPushButton>
#include <QTest>

#include "message_box_answer.h"
#include "ui/window/decimal_spin_box.h"
#include "window_test_support.h"
#include "support/local_time.h"

using dc::window::MyForm;
using dc::window::process_state;

namespace {

const QByteArray Stored_For_Export = "15\n3.6\n2\n80\n1\n0\n0\n0\n20\n100\n10\n0.5\n100\n1.25\n0\n0\n3.6\n";

class ExportButton : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        writeSettings(Stored_For_Export);
        f = &makeForm();
        f->MyForm_Load();
        f->timer1->stop();
        f->timer1_Tick();
        f->timer1_Tick();
        ASSERT_EQ(process_state().Run_Calc, 0u);
        f->local_clock = [] { return local_time(2023, 6, 15, 14, 15, 0); };
    }

    QByteArray exportFile(const char* name = "data_150623.txt") const
    {
        return read_bytes(QDir::current().filePath(QStringLiteral("data/") + QString::fromLatin1(name)));
    }

    MyForm* f = nullptr;
};

TEST_F(ExportButton, WritesTheBlockShowsSuccessAndDisablesItself)
{
    ASSERT_TRUE(QDir::current().mkdir("data"));
    MessageBoxAnswer answer;
    QTest::mouseClick(f->button1, Qt::LeftButton);
    EXPECT_EQ(answer.shown, 1);
    EXPECT_EQ(answer.text, "The data is recorded successfully!");
    EXPECT_TRUE(answer.title.trimmed().isEmpty());
    EXPECT_EQ(answer.buttons, 1);
    EXPECT_FALSE(f->button1->isEnabled());

    const QByteArray block = exportFile();
    EXPECT_TRUE(block.startsWith("#\n14:15:00\nN:\tError1:\t\tV:\t\tOut:\t\tError2:\t\t-P/~V:\n0\t"));
    EXPECT_TRUE(block.endsWith("\n\n"));
    EXPECT_EQ(block.count('\n'), 3 + 4096 + 1);

    // A display box requests no computation: the button stays disabled ...
    f->checkBox2->setChecked(false);
    f->timer1_Tick();
    EXPECT_FALSE(f->button1->isEnabled());
    // ... until a computation has finished.
    f->numericUpDown8->setText("25");
    f->timer1_Tick();
    EXPECT_FALSE(f->button1->isEnabled());
    f->timer1_Tick();
    EXPECT_TRUE(f->button1->isEnabled());
}

TEST_F(ExportButton, InChineseTheMessageIsChinese)
{
    ASSERT_TRUE(QDir::current().mkdir("data"));
    f->checkBox6->setChecked(true);
    MessageBoxAnswer answer;
    f->button1_Click();
    EXPECT_EQ(answer.text, QString::fromUtf8("数据记录成功!"));
}

TEST_F(ExportButton, WithoutTheFolderNothingIsCreatedAndTheButtonStaysEnabled)
{
    MessageBoxAnswer answer;
    f->button1_Click();
    EXPECT_EQ(answer.text, "Error! Unable create file.");
    EXPECT_TRUE(f->button1->isEnabled());
    EXPECT_FALSE(QDir::current().exists("data"));

    f->checkBox6->setChecked(true);
    f->button1_Click();
    EXPECT_EQ(answer.text, QString::fromUtf8("错误！ 无法创建文件."));
}

TEST_F(ExportButton, FailedWriteIsReportedAndTheButtonStaysEnabled)
{
    ASSERT_TRUE(QDir::current().mkdir("data"));
    MessageBoxAnswer answer;
    {
        const FileSizeLimit full_disk(1000);  // the block is about 300 KB
        f->button1_Click();
    }
    EXPECT_EQ(answer.shown, 1);
    EXPECT_NE(answer.text, "The data is recorded successfully!");
    EXPECT_EQ(answer.text, "Error! Unable create file.");
    EXPECT_TRUE(f->button1->isEnabled());
}

TEST_F(ExportButton, FailedWriteInChineseShowsTheChineseFailureText)
{
    ASSERT_TRUE(QDir::current().mkdir("data"));
    f->checkBox6->setChecked(true);
    MessageBoxAnswer answer;
    {
        const FileSizeLimit full_disk(1000);
        f->button1_Click();
    }
    EXPECT_EQ(answer.text, QString::fromUtf8("错误\xef\xbc\x81 无法创建文件."));
    EXPECT_TRUE(f->button1->isEnabled());
}

TEST_F(ExportButton, ClockIsReadOncePerExport)
{
    ASSERT_TRUE(QDir::current().mkdir("data"));
    int readings = 0;
    // One second before midnight, then the next day: a second reading would mix them.
    f->local_clock = [&readings] {
        return ++readings == 1 ? local_time(2023, 6, 15, 23, 59, 59) : local_time(2023, 6, 16, 0, 0, 0);
    };
    MessageBoxAnswer answer;
    f->button1_Click();
    EXPECT_EQ(readings, 1);
    EXPECT_TRUE(exportFile().startsWith("#\n23:59:59\n"));
    EXPECT_EQ(exportFile("data_160623.txt"), "<missing>");
}

TEST_F(ExportButton, TicksGoOnWhileTheMessageIsOpen)
{
    ASSERT_TRUE(QDir::current().mkdir("data"));
    f->timer1->start();
    f->numericUpDown8->setText("25");
    ASSERT_EQ(process_state().Run_Calc, 3u);
    // Answered only once the computation requested before the click has run.
    MessageBoxAnswer answer([] { return process_state().Run_Calc == 0; });
    f->button1_Click();
    EXPECT_EQ(answer.shown, 1);
    EXPECT_EQ(process_state().Run_Calc, 0u);
    // The computation enabled the button while the box was open; closing the box
    // disables it after that.
    EXPECT_FALSE(f->button1->isEnabled());
}

}  // namespace
