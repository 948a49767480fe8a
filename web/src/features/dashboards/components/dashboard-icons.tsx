// The pictures a dashboard can wear, in the picker's order; an unknown key
// wears the default one (an activity line).
import { createElement } from 'react';
import {
  Activity,
  Briefcase,
  Camera,
  ChartColumn,
  ChartPie,
  Coffee,
  Compass,
  Cpu,
  Crown,
  Dumbbell,
  Film,
  Flame,
  Gamepad2,
  GraduationCap,
  Heart,
  Layers,
  Map as MapIcon,
  Megaphone,
  MessageSquare,
  Music,
  Palette,
  Radio,
  Rocket,
  Shield,
  Sparkles,
  Star,
  Target,
  TrendingUp,
  User,
  type LucideIcon,
} from 'lucide-react';

export const DEFAULT_ICON = 'layout-dashboard';

export const DASHBOARD_ICONS: readonly (readonly [string, LucideIcon])[] = [
  ['bar-chart', ChartColumn],
  ['pie-chart', ChartPie],
  ['target', Target],
  ['rocket', Rocket],
  ['flame', Flame],
  ['heart', Heart],
  ['star', Star],
  ['crown', Crown],
  ['shield', Shield],
  ['compass', Compass],
  ['map', MapIcon],
  ['layers', Layers],
  ['cpu', Cpu],
  ['radio', Radio],
  ['sparkles', Sparkles],
  ['megaphone', Megaphone],
  ['message', MessageSquare],
  ['user', User],
  ['briefcase', Briefcase],
  ['graduation', GraduationCap],
  ['palette', Palette],
  ['music', Music],
  ['camera', Camera],
  ['film', Film],
  ['gamepad', Gamepad2],
  ['coffee', Coffee],
  ['dumbbell', Dumbbell],
  ['trending', TrendingUp],
  [DEFAULT_ICON, Activity],
];

const byKey = new Map(DASHBOARD_ICONS);

export function DashboardIcon({ name, size = 18 }: { readonly name: string; readonly size?: number }) {
  return createElement(byKey.get(name) ?? Activity, { size, 'aria-hidden': true });
}
