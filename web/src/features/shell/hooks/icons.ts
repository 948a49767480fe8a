// The icons a module's navigation item may name; an unknown name gets the database.
import {
  BookOpen,
  Building2,
  Calendar,
  Database,
  DollarSign,
  FileText,
  FolderOpen,
  Globe,
  LayoutDashboard,
  Link2,
  Phone,
  Plug,
  Plus,
  Settings,
  TrendingUp,
  Users,
  Wrench,
  Zap,
  type LucideIcon,
} from 'lucide-react';

const ICONS: Readonly<Record<string, LucideIcon>> = {
  Globe,
  LayoutDashboard,
  FolderOpen,
  BookOpen,
  Wrench,
  Plug,
  Zap,
  Settings,
  Link2,
  Phone,
  Database,
  Plus,
  Building2,
  Users,
  FileText,
  DollarSign,
  TrendingUp,
  Calendar,
};

export const iconFor = (name: string | undefined): LucideIcon =>
  name !== undefined && Object.hasOwn(ICONS, name) ? ICONS[name]! : Database;
