// The damage classes' styles: the toolbar filter, the badges, the photos in the plan.

export const SK_STIL = `
#skFilter { display: contents; }
#skFilter[hidden] { display: none; }
.skPunkt { display: inline-block; width: 10px; height: 10px; border-radius: 50%; margin-right: 6px; vertical-align: -1px; }
.skHinweis { align-self: center; font-size: 12px; color: #ffd9a0; background: #3a2c14d8; border: 1px solid #7a5a22; border-radius: 7px; padding: 5px 9px; }
.skBadge { display: inline-flex; align-items: center; justify-content: center; width: 18px; height: 18px; border-radius: 50%; color: #fff; font-weight: bold; font-size: 11px; line-height: 1; margin-right: 6px; vertical-align: middle; flex: none; }
.skBlass { opacity: 0.38; }
#sfotos { position: absolute; inset: 0; pointer-events: none; overflow: hidden; }
#sfotos .sfoto { position: absolute; box-sizing: border-box; width: 58px; height: 58px; min-height: 0; padding: 0; border: 3px solid #9fb3c8; border-radius: 7px; background: #0a1421; box-shadow: 0 3px 10px #000a; transform: translate(-50%, calc(-100% - 10px)); pointer-events: auto; cursor: pointer; }
#sfotos .sfoto img { display: block; width: 100%; height: 100%; object-fit: cover; border-radius: 4px; }
#sfotos .sfoto .skBadge { position: absolute; top: -9px; right: -9px; margin: 0; }
#sfotos .sfoto::after { content: ''; position: absolute; left: 50%; bottom: -12px; width: 2px; height: 9px; margin-left: -1px; background: #0a1421; }
#sfotos .sfoto::before { content: attr(data-tipp); position: absolute; left: 50%; bottom: calc(100% + 8px); transform: translateX(-50%); width: max-content; max-width: 260px; padding: 5px 8px; border-radius: 6px; background: #0a1421f0; border: 1px solid #3b5067; color: #e8eef8; font-size: 12px; line-height: 1.35; text-align: left; white-space: normal; overflow-wrap: anywhere; pointer-events: none; opacity: 0; transition: opacity 0.12s 0.4s; }
#sfotos .sfoto:hover::before, #sfotos .sfoto:focus-visible::before { opacity: 1; }
@media (max-width: 760px) { #sfotos .sfoto { width: 46px; height: 46px; } }
`;
