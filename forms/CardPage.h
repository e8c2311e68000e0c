// Magnetic stripe page: reads the three tracks of a card, one swipe per track.
#pragma once

#include "procedures/Results.h"

#include <QWidget>
#include <memory>

namespace Ui {
class CardPage;
}
namespace kv3 {
class Prompt;
class Terminal;
} // namespace kv3

class CardPage : public QWidget
{
    Q_OBJECT
public:
    CardPage(kv3::Terminal& terminal, kv3::Prompt& prompt, QWidget* parent = nullptr);
    ~CardPage() override;

    const Ui::CardPage& controls() const { return *ui; }

    // The test, with the track labels following each reply.
    kv3::CardResult btnCardReadClick();

    // The pass whose track the last test read last (2 after a test).
    int32_t nCard = 0;

private:
    std::unique_ptr<Ui::CardPage> ui;
    kv3::Terminal& m_terminal;
    kv3::Prompt& m_prompt;
};
