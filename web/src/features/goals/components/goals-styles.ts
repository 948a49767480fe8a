// The goals panel's animations, injected once by the panel.
const CURVE = 'cubic-bezier(0.2, 0.9, 0.3, 1)';

export const goalsKeyframes = `
@keyframes goal-row-in { from { opacity: 0; transform: translateY(-6px); } to { opacity: 1; transform: translateY(0); } }
@keyframes goal-pulse { 0%, 100% { opacity: 0.35; } 50% { opacity: 1; } }
@keyframes goal-mark-pulse { 0%, 100% { transform: rotate(45deg) scale(1); opacity: 0.7; } 50% { transform: rotate(45deg) scale(1.35); opacity: 1; } }
.goal-row { animation: goal-row-in 240ms ${CURVE} both; transition: transform 160ms ${CURVE}; }
.goal-row:hover { transform: translateY(-1px); }
.goal-row .goal-remove { opacity: 0; }
.goal-row:hover .goal-remove, .goal-row:focus-within .goal-remove { opacity: 1; }
.goal-pulse { animation: goal-pulse 1.4s ease-in-out infinite; }
.goal-mark-next { animation: goal-mark-pulse 1.9s ease-in-out infinite; }
@media (prefers-reduced-motion: reduce) {
  .goal-row { animation: none; transition: none; }
  .goal-row:hover { transform: none; }
  .goal-pulse { animation: none; }
  .goal-mark-next { animation: none; }
}
`;
