// Movra's window. The run has a thread of its own, whose calls are queued for the window's thread.
#pragma once

#include <QWidget>
#include <atomic>
#include <optional>
#include <thread>

#include "encoder/app/application.h"

class QGridLayout;
class QPushButton;

namespace movra {

class Preview;
class Statistics;

class Dialog : public QWidget, private RunDisplay {
public:
    // Starts the run. The window closes itself when all is over.
    // Throws std::system_error when there is no thread for it.
    Dialog(GivenSettings given, RunControl& control, Surroundings surroundings = {},
           RunDisplayedFunction* run = run_displayed);

    // Quits a run that is still going, and waits for it.
    ~Dialog() override;

    // Known once the window has closed.
    std::optional<int> exit_code() const { return exit_code_; }

private:
    // Called by the threads of the run.
    void set_text(Control control, const std::string& text) override;
    void set_bar(Control control, int percent) override;
    void set_title_prefix(const std::string& prefix) override;
    void enable_show_buffer(bool enabled) override;
    bool show_buffer_flag() const override { return show_buffer_flag_; }
    void preview(const Picture& picture, const Geometry& geometry) override;
    void show_settings(const EncSettings& settings) override;
    void encode_ended() override;
    bool shutdown_flag() const override { return shutdown_flag_; }
    void post(std::function<void()> action);

    QLayout* button_row();
    void toggle_suspension();
    void closeEvent(QCloseEvent* event) override;
    void ask_to_quit();

    RunControl& control_;
    std::atomic<bool> show_buffer_flag_ = false;
    std::atomic<bool> shutdown_flag_;
    bool encoding_ = true;
    std::optional<int> exit_code_;

    QGridLayout* settings_;
    Preview* preview_;
    Statistics* statistics_;
    QPushButton* suspend_;
    std::thread worker_;
};

}  // namespace movra
