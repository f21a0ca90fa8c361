// The watch over seeks that the web view leaves pending after a video's end: which seeks it
// makes again, to where, how often, and which it leaves alone.
import { test, mock } from 'node:test';
import assert from 'node:assert/strict';
import { sprungWache, sprungStand } from '../../../page/kern/sprungwache.js';

// A video element as far as the watch sees it: a seek sets the time and `seeking` and fires
// "seeking"; what the watch itself sets is recorded.
class Video extends EventTarget {
  constructor() {
    super();
    this.seeking = false;
    this.zeit = 0;
    this.gesetzt = [];
  }
  get currentTime() { return this.zeit; }
  set currentTime(t) {
    this.gesetzt.push(t);
    this.suche(t);
  }
  suche(t) {
    this.zeit = t;
    this.seeking = true;
    this.dispatchEvent(new Event('seeking'));
  }
  fertig() {
    this.seeking = false;
    this.dispatchEvent(new Event('seeked'));
  }
  melde(name) { this.dispatchEvent(new Event(name)); }
}

// [what, steps as [ms since start, step], the places the watch seeks to, in order]
const FAELLE = [
  ['a seek after the end that never finishes: four more tries with growing pauses, then none',
    [[0, 'ended'], [10, 7]], [7, 7, 7, 7]],
  ['a seek after the end that finishes at once is left alone',
    [[0, 'ended'], [10, 7], [60, 'seeked']], []],
  ['the seek made again finishes: no further try',
    [[0, 'ended'], [10, 7], [200, 'seeked']], [7]],
  ['a pending seek that never followed an end is not touched',
    [[10, 7]], []],
  ['playing again after the end: seeks are ordinary again',
    [[0, 'ended'], [5, 'playing'], [10, 7]], []],
  ['a new source forgets the end and the pending seek',
    [[0, 'ended'], [10, 7], [50, 'emptied']], []],
  ['a new place while trying: the tries go there, counted anew',
    [[0, 'ended'], [10, 7], [200, 3]], [7, 3, 3, 3, 3]],
  ['after the end the state lasts while paused: the next seek is watched too',
    [[0, 'ended'], [10, 7], [200, 'seeked'], [300, 2]], [7, 2, 2, 2, 2]],
];

test('seeks after a video has ended are made again until they finish', () => {
  mock.timers.enable({ apis: ['setTimeout'] });
  try {
    for (const [was, schritte, soll] of FAELLE) {
      const video = new Video();
      sprungWache(video);
      const vorher = sprungStand.erneuert;
      let jetzt = 0;
      for (const [t, schritt] of schritte) {
        mock.timers.tick(t - jetzt);
        jetzt = t;
        if (typeof schritt === 'number') video.suche(schritt);
        else if (schritt === 'seeked') video.fertig();
        else video.melde(schritt);
      }
      for (let i = 0; i < 600; i++) mock.timers.tick(100);
      assert.deepEqual(video.gesetzt, soll, was);
      assert.equal(sprungStand.erneuert - vorher, soll.length, was);
    }
  } finally {
    mock.timers.reset();
  }
});

test('no element, no watch', () => {
  assert.doesNotThrow(() => sprungWache(null));
});
