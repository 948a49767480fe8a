// Look tokens shared by the views.

export const fonts = {
  sans: "'Onest', -apple-system, BlinkMacSystemFont, 'Segoe UI', Roboto, 'Helvetica Neue', Arial, sans-serif",
  mono: "'JetBrains Mono', ui-monospace, SFMono-Regular, Menlo, Consolas, monospace",
} as const;

export const colors = {
  accent: '#FF6D00',
  warm: '#FF6D00',
  warmLight: '#FF8C42',
  warmLighter: '#FFB07A',
  background: '#050506',
  green: '#10b981',
  live: '#34d17a',
  amber: '#f59e0b',
  red: '#ef4444',
  textHeading: 'rgba(255,255,255,0.97)',
  textBody: 'rgba(255,255,255,0.86)',
  textSecondary: 'rgba(255,255,255,0.72)',
  textMuted: 'rgba(255,255,255,0.60)',
  panel: 'rgba(12,12,15,0.92)',
  panelDense: 'rgba(8,8,10,0.96)',
} as const;

export const panelBlur = { light: 'blur(14px)', dense: 'blur(16px)' } as const;
