'use strict';
const $ = (sel) => document.querySelector(sel);
