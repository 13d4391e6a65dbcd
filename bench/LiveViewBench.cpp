// The window's live view on a virtual cable, as a user runs it with F6: how
// many screens it shows in a given time. bench/live-view-figures.sh sets it
// beside lumigrab-capture --request-screen --record on the same far end.
//
//     bench_live_view CABLE SECONDS [MODEL]
//
// MODEL as --model names it (the window's model; auto by default);
// prints "frames N seconds S" once the time is over.
#include <QAction>
#include <QApplication>
#include <QStatusBar>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/MainForm.h"
#include "chooser/PortEntries.h"

using namespace lumigrab;

int main(int argc, char** argv) {
  const CalculatorRow* row = argc == 4 ? CalculatorNamed(argv[3]) : &CalculatorRowOf(CalculatorModel::kAuto);
  if (argc < 3 || argc > 4 || row == nullptr) {
    std::fprintf(stderr, "usage: bench_live_view CABLE SECONDS [MODEL]\n");
    return 2;
  }
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  BackendChoice choice;
  choice.kind = LinkKind::kVirtualCable;
  choice.cablePath = argv[1];
  std::string error;
  std::unique_ptr<PortEntries> entries = OpenPortEntries(choice, error);
  if (!entries) {
    std::fprintf(stderr, "bench_live_view: %s\n", error.c_str());
    return 1;
  }
  TMainForm form(std::move(entries));
  form.Model = row->model;
  form.show();
  auto* live = form.findChild<QAction*>(QStringLiteral("liveView"));
  if (live == nullptr) return 1;
  // The count the status bar shows is the measure: the screens the user saw.
  int frames = 0;
  QObject::connect(form.StatusBar, &QStatusBar::messageChanged, [&frames](const QString& text) {
    if (text.startsWith(QStringLiteral("Live view: "))) frames = text.section(' ', 2, 2).toInt();
  });
  const auto start = std::chrono::steady_clock::now();
  live->trigger();
  QTimer::singleShot(std::atoi(argv[2]) * 1000, &application, [&] {
    live->trigger();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("frames %d seconds %.1f\n", frames, seconds);
    std::fflush(stdout);
    form.close();
    application.quit();
  });
  return application.exec();
}
