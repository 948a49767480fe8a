// A framed column with an optional titled header and a scrolling body.
import { memo, type CSSProperties, type ReactNode } from 'react';
import { tokens } from '../../lib/kit';

export interface CardProps {
  readonly title?: string;
  readonly children?: ReactNode;
  readonly className?: string;
  /** "#" and six hex digits: the badge appends hex alphas to it. */
  readonly accent?: string;
  /** Shown as a pill at the right of the header, 0 included. */
  readonly badge?: ReactNode;
  readonly style?: CSSProperties;
}

const frame: CSSProperties = {
  display: 'flex',
  flexDirection: 'column',
  overflow: 'hidden',
  background: 'rgba(10,10,12,0.85)',
  backdropFilter: 'blur(12px)',
  WebkitBackdropFilter: 'blur(12px)',
  borderRadius: 6,
  border: `1px solid ${tokens.border}`,
  transition: 'width 0.15s ease, height 0.15s ease',
};

const body: CSSProperties = {
  flex: 1,
  minHeight: 0,
  overflowY: 'auto',
  scrollbarWidth: 'thin',
  scrollbarColor: 'rgba(255,255,255,0.08) transparent',
};

const CardHeader = memo(function CardHeader({
  title,
  accent,
  badge,
}: {
  readonly title: string;
  readonly accent: string;
  readonly badge?: ReactNode;
}) {
  return (
    <div
      style={{
        display: 'flex',
        alignItems: 'center',
        justifyContent: 'space-between',
        gap: 8,
        padding: '10px 16px',
        flexShrink: 0,
      }}
    >
      <span
        style={{ fontSize: 10, fontWeight: 700, letterSpacing: '0.22em', textTransform: 'uppercase', color: accent }}
      >
        {title}
      </span>
      {badge !== undefined && (
        <span
          data-card-badge=""
          style={{
            fontSize: 10,
            lineHeight: 1.4,
            padding: '1px 7px',
            borderRadius: 999,
            background: `${accent}18`,
            color: accent,
            border: `1px solid ${accent}30`,
          }}
        >
          {badge}
        </span>
      )}
    </div>
  );
});

export function Card({ title, children, className = '', accent = tokens.warm, badge, style }: CardProps) {
  return (
    <div className={className || undefined} style={{ ...frame, ...style }}>
      {title !== undefined && <CardHeader title={title} accent={accent} badge={badge} />}
      <div style={body}>{children}</div>
    </div>
  );
}
