#include "logmessages.h"

const char* const LogMessageTable[kLogMessageCount] = {
    "INFO  : ",                               // 0
    "ENGINE: Init()",                         // 1
    "ENGINE: SetMode()",                      // 2
    "ENGINE: GetNewMode()",                   // 3
    "ENGINE: TextData()",                     // 4
    "RESMGR: GetModeInstance()",              // 5
    "RESMGR: GetUlexInstance()",              // 6
    "RESMGR: CreateUlexInstance()",           // 7
    "CORE  : Entering Constructor",           // 8
    "CORE  : Open()",                         // 9
    "CORE  : Open() failed!",                 // 10
    "CORE  : Close()",                        // 11
    "CORE  : Stop()",                         // 12
    "CORE  : InitWorkers()",                  // 13
    "CORE  : DoneWorkers()",                  // 14
    "CORE  : FeedNYX()",                      // 15
    "ENUM  : Entering InitData",              // 16
    "START : DllMain()",                      // 17
    "ENUM  : Creating mode for language :",   // 18
    "ENUM  : Query interface result :",       // 19
    "ENUM  : Select:",                        // 20
    "ELIB  : Entering GetClassObject",        // 21
    "ELIB  : GetClassObject Result:",         // 22
    "ELIB  : Parlora Engine GUID",            // 23
    "AUDIO : CAudioDev::Init",                // 24
    "AUDIO : ",                               // 25
    "",                                       // 26 (unused)
    "",                                       // 27 (unused)
    "",                                       // 28 (unused)
    "MODE  : CModeTable::Init()",             // 29
    "MODE  : Loading()",                      // 30
    "MODE  : Unloading()",                    // 31
    "MODE  : Terminating()",                  // 32
    "MODE  : Activating(): ",                 // 33
    "AUDIO : XNotifySink: ",                  // 34
    "SAPI  : CEngine::QueryInterface:",       // 35
    "SAPI  : CEnum::QueryInterface:",         // 36
    "SAPI  : CEnumFactory::QueryInterface:",  // 37
    "SAPI  : CAudioDev::QueryInterface:",     // 38
    "SAPI  : CAudioDev::XNotifySink::QI:",    // 39
    "SAPI  : AddRef:",                        // 40
    "SAPI  : Release:",                       // 41
    "SAPI  : ITTSCentral:",                   // 42
    "BUFFER: ITTSBufNotifySink:",             // 43
    "INTERR:",                                // 44
    "EXCEPT: Exception raised: ",             // 45
    "DEBUG :",                                // 46
    "IAUDIO_START",                           // 47
    "IAUDIO_STOP",                            // 48
    "IAUDIO_CLAIM",                           // 49
    "IAUDIO_UNCLAIM",                         // 50
    "IAUDIO_FLUSH",                           // 51
    "IAUDIO_LEVELGET",                        // 52
    "IAUDIO_LEVELSET",                        // 53
    "IAUDIO_PASSNOTIFY",                      // 54
    "IAUDIO_POSNGET",                         // 55
    "IAUDIO_TOFILETIME",                      // 56
    "IAUDIO_TOTALGET",                        // 57
    "IAUDIO_WAVEFORMATGET",                   // 58
    "IAUDIO_WAVEFORMATSET",                   // 59
    "IAUDIODEST_DATASET",                     // 60
    "IAUDIODEST_BOOKMARK",                    // 61
    "IAUDIODESTNS_BOOKMARK",                  // 62
    "IAUDIODESTNS_AUDIOSTART",                // 63
    "IAUDIODESTNS_AUDIOSTOP",                 // 64
    "IAUDIODESTNS_FREESPACE",                 // 65
    "AUDIOUPDATE",                            // 66
    "PACKETTIME",                             // 67
    "NOTPACKETTIME",                          // 68
    "DATASET",                                // 69
    "SAMPLEENTRY_SIZE",                       // 70
    "SAMPLEENTRY_NOSPACE",                    // 71
    "DATASETPTR",                             // 72
    "DATASETRESULT",                          // 73
    "NOTIFYRELEASE",                          // 74
    "NOTIFYADDREF",                           // 75
    "PITCHGET",                               // 76
    "PITCHSET",                               // 77
    "REALTIMEGET",                            // 78
    "REALTIMESET",                            // 79
    "SPEEDGET",                               // 80
    "SPEEDSET",                               // 81
    "VOLUMEGET",                              // 82
    "VOLUMESET",                              // 83
    "INJECT",                                 // 84
    "MODEGET",                                // 85
    "PHONEME",                                // 86
    "POSNGET",                                // 87
    "TEXTDATA",                               // 88
    "TOFILETIME",                             // 89
    "AUDIOPAUSE",                             // 90
    "AUDIORESUME",                            // 91
    "AUDIORESET",                             // 92
    "AUDIOSTOP",                              // 93
    "AUDIOSTART",                             // 94
    "REGISTER",                               // 95
    "UNREGISTER",                             // 96
    "NEWSAMPLEPTR",                           // 97
};
