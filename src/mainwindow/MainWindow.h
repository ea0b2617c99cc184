#pragma once

#include <QMainWindow>

// The application window. Built complete by its constructor, shown by show().
class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

public Q_SLOTS:
    void show();
};
