// Starts the plan once all plan scripts are defined: the canvas is in the markup above the
// inline script, so the WebGL context exists before any project is opened.
if (document.querySelector('#gl')) planStart();
else document.addEventListener('DOMContentLoaded', planStart);
