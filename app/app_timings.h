#pragma once

// Every duration the application waits for, in one place, with the values users get.
// Tests shorten them through appTimings(); one test checks the defaults.
struct AppTimings
{
    int restCallTimeoutMs = 60000;       // a whole call of the REST client (model list)
    int splashMs = 1000;                 // the splash after the shell starts
    int noUserEventHoldMs = 1000;        // hold of a "no user" event at start-up
    int themeChangeMs = 200;             // animation of a theme change
    int pageTransitionMs = 300;          // a pushed page with a custom transition leaves
    int noticeBarMs = 4000;              // a notice bar without a time of its own
    int uploadNoticeMs = 4000;           // the upload notice without its spinner
    int uploadNoticeSpinnerMs = 86400000; // the upload notice while its spinner shows
    int callableTimeoutMs = 60000;       // one call of a callable function
    int textModelTimeoutMs = 120000;     // text models: wait for reply headers, and between two stream lines
    int mediaModelTimeoutMs = 180000;    // image and audio models: the same waits
    int streamCapMs = 600000;            // a stream line arriving once more than this (in whole seconds) has passed ends the call
    int firstRetryDelayMs = 4000;        // before the first retry of a streamed model call
    int secondRetryDelayMs = 10000;      // before the second retry
    int launchGapMs = 120;               // between the launches of one prompt's model requests
    int accountCallTimeoutMs = 30000;    // one call of the identity or document service
    int documentPollMs = 2000;           // how often a watched cloud document is read again
    int secretStoreTimeoutMs = 60000;    // the system's secret service answering one request
    int spinnerTurnMs = 1000;            // one turn of the loading spinner
    int companyActivationMs = 600000;    // a new company's subscription turning "active" after checkout
    int updateCheckIntervalMs = 86400000; // between two scheduled reads of the update feed
    int keyInputDebounceMs = 300;        // typing in the management-key input, before it refreshes
    int customAmountDebounceMs = 2000;   // after the last keystroke in the custom credit amount
    int heapReleaseDelayMs = 500;        // after a page change or an animation's end, before freed memory is handed back
    bool animationsEnabled = true;       // page transitions and spinners move (tests switch off)
};

// The process-wide timings; tests may change them before exercising code.
AppTimings &appTimings();
