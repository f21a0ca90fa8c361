'use strict';
// A trace of the page's threads through a CDP session: start it with the categories wanted; the
// function it gives stops it and yields the events.
async function spurStart(cdp, kategorien) {
  const ereignisse = [];
  const sammle = (e) => ereignisse.push(...e.value);
  cdp.on('Tracing.dataCollected', sammle);
  await cdp.send('Tracing.start', { categories: kategorien, transferMode: 'ReportEvents' });
  return async () => {
    const fertig = new Promise((r) => cdp.once('Tracing.tracingComplete', r));
    await cdp.send('Tracing.end');
    await fertig;
    cdp.off('Tracing.dataCollected', sammle);
    return ereignisse;
  };
}

module.exports = { spurStart };
