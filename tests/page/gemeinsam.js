'use strict';
// What every page test needs: the build folder, Debian's Chromium through playwright-core
// (never a downloaded browser), and rovena-dienst on a free loopback port.
const { chromium } = require('playwright-core');
const { spawn } = require('node:child_process');
const path = require('node:path');

const BUILD = process.env.RV_BUILD || path.join(__dirname, '..', '..', 'build');

// Without the background-networking switches Chromium keeps knocking on the closed network.
const SCHALTER = ['--headless=new', '--no-sandbox', '--enable-unsafe-swiftshader', '--disable-quic',
  '--no-first-run', '--disable-background-networking', '--disable-component-update', '--disable-sync'];

function starteBrowser(weitere = []) {
  return chromium.launch({ executablePath: '/usr/bin/chromium', headless: true, args: [...SCHALTER, ...weitere] });
}

// Starts rovena-dienst for a project; its first output line is its address, given back ending in "/".
function starteDienst(rv3d) {
  return new Promise((resolve, reject) => {
    const p = spawn(path.join(BUILD, 'rovena-dienst'), ['--port', '0', rv3d], { stdio: ['ignore', 'pipe', 'pipe'] });
    let puffer = '';
    let fehler = '';
    p.stderr.on('data', (d) => { fehler += d; });
    p.stdout.on('data', (d) => {
      puffer += d;
      if (puffer.includes('\n')) {
        resolve({ adresse: puffer.split('\n')[0].trim().replace(/\/?$/, '/'), stop: () => p.kill() });
      }
    });
    p.on('exit', (code) => reject(new Error('rovena-dienst endete mit ' + code + ': ' + fehler)));
  });
}

module.exports = { BUILD, starteBrowser, starteDienst };
