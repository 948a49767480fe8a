// The elbow links between cards; a link the lead is dispatching along is
// brighter, glows and its dashes move.
import { elbowPath, type PlacedNode } from '../hooks/layout';

export interface BoardLinksProps {
  readonly placed: ReadonlyMap<string, PlacedNode>;
  readonly activePairs: ReadonlySet<string>;
  readonly reducedMotion: boolean;
}

function alphaHex(color: string, alpha: number): string {
  return /^#[0-9a-f]{6}$/i.test(color)
    ? `${color}${Math.round(alpha * 255)
        .toString(16)
        .padStart(2, '0')}`
    : color;
}

export function BoardLinks({ placed, activePairs, reducedMotion }: BoardLinksProps) {
  const links = [...placed.values()].flatMap((child) => {
    const parent = child.parentId ? placed.get(child.parentId) : undefined;
    return parent ? [{ parent, child, active: activePairs.has(`${parent.node.id}:${child.node.id}`) }] : [];
  });
  return (
    <svg className="pointer-events-none absolute left-0 top-0 overflow-visible" width={1} height={1} aria-hidden="true">
      <defs>
        <filter id="topology-link-glow" x="-50%" y="-50%" width="200%" height="200%">
          <feGaussianBlur stdDeviation="3" />
        </filter>
        {links.map(({ parent, child, active }) => {
          const opacity = active ? 0.7 : 0.35;
          return (
            <linearGradient
              key={child.node.id}
              id={`topology-link-${child.node.id}`}
              gradientUnits="userSpaceOnUse"
              x1={parent.at.x}
              y1={parent.at.y}
              x2={child.at.x}
              y2={child.at.y}
            >
              <stop offset="0" stopColor={alphaHex(parent.node.color, opacity)} />
              <stop offset="1" stopColor={alphaHex(child.node.color, opacity)} />
            </linearGradient>
          );
        })}
      </defs>
      {links.map(({ parent, child, active }) => {
        const d = elbowPath(parent.at, child.at);
        const stroke = `url(#topology-link-${child.node.id})`;
        return (
          <g key={child.node.id} data-link={`${parent.node.id}:${child.node.id}`} data-active={active || undefined}>
            {active && <path d={d} fill="none" stroke={stroke} strokeWidth={5} filter="url(#topology-link-glow)" />}
            <path d={d} fill="none" stroke={stroke} strokeWidth={2} strokeDasharray={active ? '8 4' : '6 4'}>
              {active && !reducedMotion && (
                <animate attributeName="stroke-dashoffset" from="0" to="-12" dur="0.6s" repeatCount="indefinite" />
              )}
            </path>
          </g>
        );
      })}
    </svg>
  );
}
