// The Console's animations, injected once by the view.
const CURVE = 'cubic-bezier(0.2, 0.9, 0.3, 1)';

export const consoleKeyframes = `
@keyframes console-fade-in { from { opacity: 0; } to { opacity: 1; } }
@keyframes console-ring { 0% { transform: scale(1); opacity: 0.55; } 100% { transform: scale(1.7); opacity: 0; } }
@keyframes console-live-glow { 0%, 100% { box-shadow: 0 0 0 rgba(52,209,122,0); } 50% { box-shadow: 0 0 8px rgba(52,209,122,0.9); } }
@keyframes console-shimmer { 0%, 100% { opacity: 0.45; } 50% { opacity: 0.9; } }
.console-drawer { animation: console-fade-in 0.28s ease both; }
.console-ring { animation: console-ring 2.6s ease-out 0.35s infinite; }
.console-live { animation: console-live-glow 2.2s ease-in-out infinite; }
.console-shimmer { animation: console-shimmer 1.4s ease-in-out infinite; }
.console-section { transition: transform 180ms ${CURVE}; }
.console-section:hover { transform: translateY(-2px) scale(1.01); }
.console-launcher .console-launcher-label { opacity: 0; transform: translateX(-4px); transition: opacity 140ms ease, transform 140ms ease; }
.console-launcher:hover .console-launcher-label, .console-launcher:focus-visible .console-launcher-label { opacity: 1; transform: none; }
@media (prefers-reduced-motion: reduce) {
  .console-drawer, .console-ring, .console-live, .console-shimmer { animation: none; }
  .console-section { transition: none; }
  .console-section:hover { transform: none; }
}
`;
