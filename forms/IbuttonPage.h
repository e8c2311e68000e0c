// iButton page: reads a touched key and shows the bytes of the reply.
#pragma once

#include "procedures/Results.h"

#include <QWidget>
#include <memory>

namespace Ui {
class IbuttonPage;
}
namespace kv3 {
class Prompt;
class Terminal;
} // namespace kv3

class IbuttonPage : public QWidget
{
    Q_OBJECT
public:
    IbuttonPage(kv3::Terminal& terminal, kv3::Prompt& prompt, QWidget* parent = nullptr);
    ~IbuttonPage() override;

    const Ui::IbuttonPage& controls() const { return *ui; }

    // The test, with lblIbuttonID following each reply.
    kv3::IbuttonResult btnIbuttonReadClick();

private:
    std::unique_ptr<Ui::IbuttonPage> ui;
    kv3::Terminal& m_terminal;
    kv3::Prompt& m_prompt;
};
