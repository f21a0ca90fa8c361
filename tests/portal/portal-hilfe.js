// nginx as the portal (portal_nginx.py) for the page, window and benchmark scripts, and the
// rovena: link to a file it serves.
'use strict';
const { spawn } = require('node:child_process');
const path = require('node:path');

// Starts nginx serving `wurzel` under /api/rv3d/; resolves with its description (port, ca,
// zugriffe, sperre) and stop().
function startePortal(wurzel, { tls = false } = {}) {
  return new Promise((resolve, reject) => {
    const args = [path.join(__dirname, 'portal_nginx.py'), wurzel, ...(tls ? ['--tls'] : [])];
    const p = spawn('python3', args, { stdio: ['pipe', 'pipe', 'inherit'] });
    let puffer = '';
    p.stdout.on('data', (d) => {
      puffer += d;
      if (!puffer.includes('\n')) return;
      const portal = JSON.parse(puffer.split('\n')[0]);
      portal.basis = (tls ? 'https' : 'http') + '://127.0.0.1:' + portal.port;
      portal.stop = () => new Promise((ok) => { p.once('exit', ok); p.stdin.end(); });
      resolve(portal);
    });
    p.on('exit', (code) => reject(new Error('portal_nginx.py endete mit ' + code)));
  });
}

// rovena://oeffnen?url=…&name=… for a file of the portal, with an access token in the address.
function portalLink(portal, datei, name) {
  const adresse = portal.basis + '/api/rv3d/' + encodeURIComponent(datei) + '?token=geheim';
  return 'rovena://oeffnen?url=' + encodeURIComponent(adresse) + (name ? '&name=' + encodeURIComponent(name) : '');
}

module.exports = { startePortal, portalLink };
