// RFID page: reads a contactless card and shows its four number bytes and their value.
#pragma once

#include "procedures/Results.h"

#include <QWidget>
#include <memory>

namespace Ui {
class RfidPage;
}
namespace kv3 {
class Prompt;
class Terminal;
} // namespace kv3

class RfidPage : public QWidget
{
    Q_OBJECT
public:
    RfidPage(kv3::Terminal& terminal, kv3::Prompt& prompt, QWidget* parent = nullptr);
    ~RfidPage() override;

    const Ui::RfidPage& controls() const { return *ui; }

    // The test, with lblRFID following each reply; what the automatic test runs.
    kv3::RfidResult btnRFIDReadClick();

private:
    std::unique_ptr<Ui::RfidPage> ui;
    kv3::Terminal& m_terminal;
    kv3::Prompt& m_prompt;
};
