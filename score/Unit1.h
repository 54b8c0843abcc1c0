#pragma once
// Unit Unit1: the score window Form1, a borderless window that is created hidden.
// It shows ScoreCounter and a track bar that a one-second timer counts down to 0.

#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <QWidget>

class TForm1 : public QWidget {
public:
    TForm1();

    QTimer* Timer1;
    QLabel* Label1;
    QLabel* Label2;
    QPushButton* Button1;
    QSlider* TrackBar1;

    void Timer1Timer(QObject* Sender);
    void Button1Click(QObject* Sender);
};

extern TForm1* Form1;
