# The end-to-end suite's ctest entries. The tests that run long have an
# entry each, with a COST that makes the longest start first (ctest orders by
# it until it has timings of its own); the rest, a few seconds each, are
# spread over four entries by gtest's hash and fill the gaps beside them. The
# tests start players and X servers of their own, each with its own folder
# and lock, so any number of entries run side by side.

# The ThreadSanitizer build runs the end-to-end tests that between them take
# every path where the player's threads meet: the window thread and the game
# thread, the boxes and dialogs the game thread asks the window thread for,
# the mixer, the stage loader with its cancel flag, start-up and every kind of
# end. The player starts the same threads in every run and a stage's game
# logic runs on the game thread alone, so the scenarios that check what
# happens in play (the flow yard, the arena, the workshop, the jumps, the
# drawing profiles, the hostile stages' geometry, the showcase, the sample
# game's data) can find nothing new there: they run in the AddressSanitizer
# build only.
set(TW_TSAN_E2E
  # A real window under an X server: its events, the boxes before and in it,
  # the full screen, the loss of the display, termination with a box open.
  DesktopE2E.*
  # Start-up and its refusals, the error boxes, the shell's restart and
  # second instance, SIGTERM, the editor's notices.
  StartupE2E.* ShellE2E.* FatalE2E.*
  # A termination request ending a wait in a blocked call; an output pipe
  # waited on by the game thread while the shutdown joins it.
  FifoE2E.TerminationEndsAWaitOnAFifoInOrder FifoE2E.AnOutputPipeNeverHoldsTheRun
  # The mixer and the music asked of the window thread.
  AudioOutE2E.* FrontE2E.*
  # The file dialogs, the replay saved and played back, the user files.
  DialogE2E.* ReplayE2E.* UserFilesE2E.*
  # The test's own wait on a running player (a thread of its own).
  PlayerWait.*
  # The stage loader, through every scene the story enters.
  PlaythroughE2E.* PlayE2E.CommandLineStageStartsAtOnce PlayE2E.DamagedStageFileEndsInOrder
  # A close request while the stage loader is at work.
  HostileStage.CloseRequestDuringTheStartEndsTheRunInOrder)

# The tests with an entry of their own, and its COST: about their processor
# seconds in the AddressSanitizer build, but the jump scan (five players at a
# time) and the story (one player for ten thousand frames, the longest run of
# the ThreadSanitizer build) above everything, and the four shared entries
# (100 each) next.
set(TW_E2E_COSTS
  JumpGame.EveryJumpTheWayNeedsHasATakeOffWindowOfTwelveFrames=400
  PlaythroughE2E.TheStoryFromTheTitleThroughEveryWorld=300
  DesktopE2E.BoxesBeforeTheGameWindowHaveAWindowOfTheirOwn=25
  PlayProfilesE2E.TheHillsLookTheSameInEveryProfile=21
  Showcase.WeatherStoneShowsEveryScreenEffect=19
  DesktopE2E.WindowStaysWhereItWasUnderAWindowManager=17
  HostileStage.StoredIndexesAreCheckedAtLoad=16
  HostileStage.CommandsHoldingFewerParametersThanTheyReadAreRefused=16
  HostileStage.CloseRequestDuringTheStartEndsTheRunInOrder=15
  StageEndE2E.DieRetryUntilGameOverThenTheTitle=14
  DesktopE2E.LosingTheDisplayEndsInOrder=13
  DesktopE2E.RankingByF3AsksForTheNameInTheWindow=13
  Showcase.JugglerShowsCharacterEffects=12
  StartupE2E.EachUnusableFileGivesItsMessage=12
  FifoE2E.AFifoInPlaceOfAFileIsRefusedAsThatFile=12
  HostileStage.MapSizesAreCheckedAtLoad=11)

# Whether the gtest name `name` matches one of `patterns` ("Suite.*" or a
# whole name).
function(tw_e2e_matches name patterns out)
  set(hit FALSE)
  foreach(p IN LISTS patterns)
    if(p MATCHES "^(.*)\\*$")
      set(head "${CMAKE_MATCH_1}")
      string(LENGTH "${head}" n)
      string(SUBSTRING "${name}" 0 ${n} start)
      if(start STREQUAL head)
        set(hit TRUE)
      endif()
    elseif(name STREQUAL p)
      set(hit TRUE)
    endif()
  endforeach()
  set(${out} ${hit} PARENT_SCOPE)
endfunction()

function(tw_add_e2e_tests target sources env)
  # Every name in the table must name a test: a misspelt one would make an
  # entry that runs nothing and passes.
  set(text)
  foreach(src IN LISTS sources)
    file(STRINGS ${src} lines REGEX "^TEST(_F)?\\(")
    string(APPEND text "${lines};")
  endforeach()

  if(TW_TSAN)
    list(JOIN TW_TSAN_E2E ":" wanted)
  else()
    set(wanted "*")
  endif()
  set(own)
  foreach(entry IN LISTS TW_E2E_COSTS)
    string(REGEX MATCH "^([A-Za-z0-9_]+)\\.([A-Za-z0-9_]+)=([0-9]+)$" ok "${entry}")
    if(NOT ok)
      message(FATAL_ERROR "e2e cost table: bad entry ${entry}")
    endif()
    set(name "${CMAKE_MATCH_1}.${CMAKE_MATCH_2}")
    set(cost ${CMAKE_MATCH_3})
    string(FIND "${text}" "(${CMAKE_MATCH_1}, ${CMAKE_MATCH_2})" at)
    if(at EQUAL -1)
      message(FATAL_ERROR "e2e cost table: no test ${name} in tests/e2e")
    endif()
    set(run TRUE)
    if(TW_TSAN)
      tw_e2e_matches(${name} "${TW_TSAN_E2E}" run)
    endif()
    if(run)
      list(APPEND own ${name})
      add_test(NAME e2e.${name} COMMAND ${target} --gtest_brief=1 --gtest_filter=${name})
      set_tests_properties(e2e.${name} PROPERTIES ENVIRONMENT "${env}" TIMEOUT 3600 COST ${cost})
    endif()
  endforeach()

  # The rest, a few seconds each, spread over four entries by gtest's hash.
  list(JOIN own ":" listed)
  foreach(shard RANGE 3)
    add_test(NAME e2e.part${shard} COMMAND ${target} --gtest_brief=1 --gtest_filter=${wanted}-${listed})
    set_tests_properties(e2e.part${shard} PROPERTIES
                         ENVIRONMENT "${env};GTEST_TOTAL_SHARDS=4;GTEST_SHARD_INDEX=${shard}"
                         TIMEOUT 3600 COST 100)
  endforeach()
endfunction()
