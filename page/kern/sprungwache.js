// Seeks that the web view leaves pending. In the window (WebKitGTK with GStreamer), once a
// video has played to its end, every seek made while it stays paused hangs: `seeking` stays
// true, "seeked" never comes and the picture stands still, until playback resumes. (Its
// player sets the pipeline to "paused" before the seek and waits for that change, but the
// pipeline is paused already, so the seek itself is never made.) The same seek made again a
// moment later finishes at once. So such a seek, still pending after a short while, is made
// again to the same place, a few times with growing pauses. A seek that ends within the
// pause is never touched, and no other seek is watched: on a large or remote video a seek
// that waits for data is slow, not stuck, and making it again would only restart it.

// Milliseconds before the seek is made again (an ordinary seek of a buffered video ends in
// well under that here), doubled for every further try.
const ERSTER_MS = 120;
const VERSUCHE = 4;

// How many seeks were made again, over every watched element (read by automation).
export const sprungStand = { erneuert: 0 };

// Attaches the watch to a video element.
export function sprungWache(video) {
  if (!video) return;
  let amEnde = false;   // played to its end and not played since
  let uhr = 0;
  let ziel = 0;
  let versuch = 0;
  let eigener = false;  // a seek to `ziel` was made again: its "seeking" is ours

  const halt = () => {
    clearTimeout(uhr);
    uhr = 0;
  };
  const plane = () => {
    halt();
    uhr = setTimeout(nochmal, ERSTER_MS * 2 ** versuch);
  };
  function nochmal() {
    uhr = 0;
    if (!video.seeking || versuch >= VERSUCHE) return;
    versuch++;
    sprungStand.erneuert++;
    eigener = true;
    video.currentTime = ziel;
    plane();
  }

  video.addEventListener('ended', () => { amEnde = true; });
  video.addEventListener('playing', () => { amEnde = false; });
  video.addEventListener('emptied', () => {
    amEnde = false;
    eigener = false;
    halt();
  });
  video.addEventListener('seeking', () => {
    if (eigener && Math.abs(video.currentTime - ziel) < 0.001) {
      eigener = false;
      return;
    }
    // A new seek, by the user or the page: its own tries, to its own place.
    halt();
    if (!amEnde) return;
    ziel = video.currentTime;
    versuch = 0;
    plane();
  });
  video.addEventListener('seeked', () => {
    eigener = false;
    halt();
  });
}
